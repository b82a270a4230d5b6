// PanelManager::Create: the one way panels are opened. It builds the panel from its template
// under a parent, lets the opener configure it, then plays the open animation named by the type.
//   auto* home = PanelManager::Create<HomePanel>("UI/Prefabs/HomePanel", canvas,
//       [](HomePanel* p) { p->ED_OnPlay += ...; }, PanelManager::CloseType::FadeIn);
// SuperOnStart runs before the panel's first frame, so it sees what the callback set.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "framework/ui/EffectWidget.h"

class PanelManager : public engine::Component {
    COMPONENT(PanelManager)
public:
    // The open animation Create plays (the close names play nothing there).
    enum class CloseType : int32_t {
        None = 0,
        CutScreen = 1,
        MoveInForUp = 2,
        MoveInForDown = 3,
        MoveOutToDownAndDestroy = 4,
        MoveOutToUpAndDestroy = 5,
        FadeIn = 6,
        Popup = 7,
    };
    static constexpr float kCutScreenDelay = 0.6f;

    // Null, with a log line, when the template is missing; a template without a T gets one.
    template <typename T>
    static T* Create(const std::string& path, engine::SceneObject* parent, ED_1Param<T*> callback = {},
                     CloseType type = CloseType::None, float duration = 0.9f,
                     engine::Ease ease = engine::Ease::InOutSine, ED_1Param<T*> tweencallback = {}, float delay = 0.0f) {
        engine::SceneObject* obj = Build(path, parent);
        if (!obj) return nullptr;
        T* panel = obj->GetComponent<T>();
        if (!panel) panel = obj->AddComponent<T>();
        callback(panel);
        switch (type) {
            case CloseType::CutScreen: panel->template BlankCutScreenIn<T>(duration, ease, tweencallback, kCutScreenDelay); break;
            case CloseType::MoveInForUp: panel->template MoveInForUp<T>(duration, ease, tweencallback, delay); break;
            case CloseType::MoveInForDown: panel->template MoveInForDown<T>(duration, ease, tweencallback, delay); break;
            case CloseType::FadeIn: panel->template FadeIn<T>(duration, ease, tweencallback, delay); break;
            case CloseType::Popup: panel->template Popup<T>(duration, ease, tweencallback, delay); break;
            case CloseType::None:
            case CloseType::MoveOutToDownAndDestroy:
            case CloseType::MoveOutToUpAndDestroy: break;
        }
        return panel;
    }

    // Loads the scene at once as the only one, without the loading scene.
    static void LoadScene(const std::string& sceneName);

private:
    static engine::SceneObject* Build(const std::string& path, engine::SceneObject* parent);
};
