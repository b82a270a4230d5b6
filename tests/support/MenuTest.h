// Fixture of the menu panels (carousel, gun list, offers): a canvas with the toast's holder, the
// application object without its trip to the game scene, rewarded videos available unless a
// test says otherwise, and readers of what the panels show, toast and send.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/services/Analytics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "framework/tables/ConfigManager.h"
#include "panels/PopupTipsPanel.h"
#include "platform/QelApplicationStandaloneImp.h"
#include "support/AppInScene.h"
#include "support/EngineTest.h"

namespace testing_support {

class MenuTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ConfigManager::Initialize();
        app.Make();
        QelApplicationStandaloneImp::SetCoin([this] { return videoAvailable; });
        canvas = engine::SceneObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        engine::SceneObject::Create("TipsParent", canvas)->AddComponent<engine::RectTransform>();
        engine::Analytics::ClearSent();
    }
    void TearDown() override {
        QelApplicationStandaloneImp::SetCoin([] { return false; });
        ConfigManager::Reset();
        EngineTest::TearDown();
    }

    engine::SceneObject* Find(const std::string& name, engine::SceneObject* under = nullptr) const {
        return QelUtils::FindGameObjectByNameInAllChildren(under ? under : canvas, name);
    }
    void Tap(const std::string& name, engine::SceneObject* under = nullptr) {
        engine::SceneObject* obj = Find(name, under);
        ASSERT_NE(obj, nullptr) << name;
        obj->GetComponent<engine::Button>()->onClick();
    }
    bool Shown(const std::string& name, engine::SceneObject* under = nullptr) const {
        engine::SceneObject* obj = Find(name, under);
        return obj && obj->activeInHierarchy();
    }
    std::string Label(const std::string& name, engine::SceneObject* under = nullptr) const {
        engine::SceneObject* obj = Find(name, under);
        auto* text = obj ? obj->GetComponent<engine::Text>() : nullptr;
        return text ? text->text() : "(no label " + name + ")";
    }
    // The toast showing now, "" for none.
    std::string Toast() const {
        PopupTipsPanel* toast = PopupTipsPanel::mPopupTipsPanel.get();
        auto* text = toast ? QelUtils::FindComponent<engine::Text>(&toast->gameObject(), "Text") : nullptr;
        return text ? text->text() : "";
    }
    static int Sent(const std::string& name) {
        int n = 0;
        for (const engine::AnalyticsEvent& e : engine::Analytics::Sent()) n += e.name == name;
        return n;
    }
    // The last value of `key` sent with `event`.
    static std::optional<engine::AnalyticsValue> Param(const std::string& event, const std::string& key) {
        std::optional<engine::AnalyticsValue> found;
        for (const engine::AnalyticsEvent& e : engine::Analytics::Sent())
            if (e.name == event && e.parameters)
                for (const auto& [k, v] : *e.parameters)
                    if (k == key) found = v;
        return found;
    }
    static engine::AnalyticsValue Text(const char* s) { return engine::AnalyticsValue(std::string(s)); }
    // Runs frames until `done` holds (true) or `maxFrames` have passed (false).
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }

    engine::SceneObject* canvas = nullptr;
    bool videoAvailable = true;
    AppInScene app;
};

}  // namespace testing_support
