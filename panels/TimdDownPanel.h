// TimdDownPanel: the Bounty round's display: the seconds left ("tx_time", ticking once a second
// of game time, with the "Count Down" sound from 3 on) and the bar of the score toward the
// round's target ("btn_god", its percentage "tx_jd"). Each scoring hit floats a "+" label from
// the hit to the percentage; a label that has landed is hidden and kept for a later hit. The
// game scene opens it when the count-in ends and closes it.
//   auto* display = PanelManager::Create<TimdDownPanel>("UI/Prefabs/TimdDownPanel", canvas,
//       [&](TimdDownPanel* p) { p->AllTime = 60; p->AllScore = 30; p->ED_OnMaxScore += ...; });
//   display->AddScore(2, hitPoint);
// ED_OnTimeOver is raised once, at 0; ED_OnMaxScore at every add that reaches the target (the
// score stays at the target). A target of 0 or less counts as reached when the display starts.
#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "framework/EventDelegates.h"
#include "framework/ui/EffectWidget.h"

namespace engine {
class Animator;
class RectTransform;
class SceneObject;
class Text;
}  // namespace engine
class UGUISlider;

class TimdDownPanel : public EffectWidget {
    COMPONENT(TimdDownPanel)
public:
    static constexpr int kTickMs = 1000;
    static constexpr int kCountDownFrom = 3;

    // Set by the opener.
    int AllTime = 60;
    int AllScore = 5;
    ED_Void ED_OnTimeOver;
    ED_Void ED_OnMaxScore;

    float nowScore = 0;
    engine::Vector2 ObjPos;  // the last label's anchored position

    void AddScore(int add, engine::Vector3 vector);
    void SetTime();
    // The bar's share of the target, 0 to 1 (1 for a target of 0 or less).
    float Progress() const;

    void SuperOnAwake() override;
    void SuperOnStart() override;
    void OnDestroy() override;

private:
    void ShowProgress(bool tween);
    // A landed label shown again, or else a new copy of the template.
    engine::SceneObject* TakeLabel(engine::SceneObject& templ);

    engine::Ref<engine::Text> tx_time, tx_jd, tx_adds;
    engine::Ref<engine::Animator> mAnimator;
    engine::Ref<UGUISlider> uGUISlider;
    engine::Ref<engine::RectTransform> sCanvas;
    std::vector<engine::Ref<engine::SceneObject>> mLandedLabels;
    bool mTimeOver = false;
};
