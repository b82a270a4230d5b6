/*
 * Runs a timed round's display: a countdown, a score shown as a percentage and a bar, and labels
 * that fly from each hit to the percentage. A repeating timer drives SetTime until AllTime reaches
 * 0, while AddScore is called from outside and ends in ShowProgress, which turns nowScore into
 * text and bar. AllTime and AllScore have to be set before SuperOnStart, which judges the target.
 * Labels circulate between AddScore, their tweens and mLandedLabels, so a copy is cloned when no
 * landed one is left.
 */
#include "panels/TimdDownPanel.h"

#include <cmath>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "framework/SampleSound2D.h"
#include "framework/TimerManager.h"
#include "framework/ui/UGUISlider.h"

using namespace engine;

REGISTER_COMPONENT(TimdDownPanel);

namespace {
constexpr float kLabelGrowSeconds = 0.5f;
constexpr float kLabelFlySeconds = 0.5f;
constexpr float kLabelGrownScale = 1.2f;
constexpr float kLabelLandedScale = 0.6f;
constexpr size_t kLabelRoom = 16;  // labels in flight at once under a fast gun
}  // namespace

void TimdDownPanel::SuperOnAwake() {
    SceneObject* root = &gameObject();
    tx_time = QelUtils::FindComponent<Text>(root, "tx_time");
    tx_jd = QelUtils::FindComponent<Text>(root, "tx_jd");
    tx_adds = QelUtils::FindComponent<Text>(root, "tx_adds");
    mAnimator = GetComponent<Animator>();
    uGUISlider = QelUtils::FindComponent<UGUISlider>(root, "btn_god");
    sCanvas = RectTransform::Of(SceneObject::Find("Canvas"));
    mLandedLabels.reserve(kLabelRoom);
    for (auto [name, found] : {std::pair{"tx_time", !!tx_time}, std::pair{"tx_jd", !!tx_jd}, std::pair{"tx_adds", !!tx_adds},
                               std::pair{"btn_god", !!uGUISlider}})
        if (!found) Log::Error(Str("TimdDownPanel: the template has no \"", name, "\""));
}

void TimdDownPanel::SuperOnStart() {
    // The timer starts before the target is checked, so a round with a target of 0 or less still
    // counts down.
    if (TimerManager* timers = Singleton<TimerManager>::Instance()) timers->DoLoop(0, kTickMs, Handler<>(this, &TimdDownPanel::SetTime));
    if (UGUISlider* bar = uGUISlider.get()) bar->Value = 0;
    if (AllScore <= 0) {
        // Nothing to score toward: the target stands reached.
        Log::Warning(Str("TimdDownPanel: a score target of ", AllScore, " counts as reached"));
        nowScore = 0;
        ShowProgress(false);
        if (ED_OnMaxScore) ED_OnMaxScore();
        return;
    }
    if (Text* jd = tx_jd.get()) jd->SetText("0%");
}

void TimdDownPanel::OnDestroy() { TimerManager::ClearEverywhere(Handler<>(this, &TimdDownPanel::SetTime)); }

void TimdDownPanel::SetTime() {
    if (mTimeOver) return;
    AllTime -= 1;
    // Tested after the decrement and with 0 included: a round starting at 5 plays the sound on the
    // ticks that show 3, 2, 1 and 0.
    if (AllTime <= kCountDownFrom) SampleSound2D::PlayEffect("Count Down");
    if (Text* t = tx_time.get()) t->SetText(std::to_string(std::max(AllTime, 0)));
    if (Animator* anim = mAnimator.get()) anim->Play("subtract");
    if (AllTime > 0) return;
    // Set before the event is raised, so a further SetTime call returns at the top and
    // ED_OnTimeOver is not raised twice.
    mTimeOver = true;
    TimerManager::ClearEverywhere(Handler<>(this, &TimdDownPanel::SetTime));
    if (ED_OnTimeOver) ED_OnTimeOver();
}

SceneObject* TimdDownPanel::TakeLabel(SceneObject& templ) {
    while (!mLandedLabels.empty()) {
        SceneObject* landed = mLandedLabels.back().get();
        mLandedLabels.pop_back();
        // A kept label may have been destroyed meanwhile; its Ref then reads null and the next one
        // is tried.
        if (!landed) continue;
        Tween::Kill(&landed->transform());  // the landing scale, should it end after the flight
        landed->transform().SetLocalScale(templ.transform().localScale());
        return landed;
    }
    return templ.Clone(templ.parent());
}

float TimdDownPanel::Progress() const { return AllScore > 0 ? nowScore / static_cast<float>(AllScore) : 1.0f; }

void TimdDownPanel::ShowProgress(bool tween) {
    const float progress = Progress();
    // Rounded down, so 29 of 30 (96.67) shows 96%. The 1e-4 lifts a quotient that float rounding
    // left just under a whole percent.
    if (Text* jd = tx_jd.get()) jd->SetText(std::to_string(static_cast<int>(std::floor(progress * 100.0f + 1e-4f))) + "%");
    if (UGUISlider* bar = uGUISlider.get()) {
        if (tween) bar->TweenAdd(progress);
        else bar->Value = progress;
    }
}

void TimdDownPanel::AddScore(int add, Vector3 vector) {
    if (Text* label = tx_adds.get()) {
        SceneObject& templ = label->gameObject();
        SceneObject* clone = TakeLabel(templ);
        clone->SetActive(true);
        if (auto* text = clone->GetComponent<Text>()) text->SetText("+" + std::to_string(add));
        if (RectTransform* rt = RectTransform::Of(clone)) {
            Vector2 canvasSize = sCanvas ? sCanvas->size() : Vector2(0, 0);
            const Camera* cam = Camera::main();
            const Vector3 viewport = cam ? cam->WorldToViewportPoint(vector) : Vector3(0.5f, 0.5f, 0);
            // The viewport share becomes a canvas offset: (0.5, 0.25) on a 1000 by 2000 canvas
            // gives (500, 500).
            ObjPos = {viewport.x * canvasSize.x, viewport.y * canvasSize.y};
            rt->SetAnchoredPosition(ObjPos);
        }
        Transform& t = clone->transform();
        // Two stages follow each other: the label grows to 1.2 in the first half second, then the
        // delayed tweens move it and shrink it to 0.6 in the second.
        Tween::Scale(t, kLabelGrownScale, kLabelGrowSeconds);
        const Vector3 to = tx_jd ? tx_jd->transform().position() : t.position();
        // The label goes with the panel; its tweens end with it.
        Tween::Move(t, to, kLabelFlySeconds).SetDelay(kLabelGrowSeconds).OnComplete([self = Ref<TimdDownPanel>(this), label = Ref<SceneObject>(clone)] {
            // Either object may be gone by the landing, so both Refs are looked up again. Without
            // the panel there is no list to return the label to, and it is destroyed.
            SceneObject* l = label.get();
            if (!l) return;
            l->SetActive(false);
            if (TimdDownPanel* panel = self.get()) panel->mLandedLabels.emplace_back(l);
            else Destroy(l);
        });
        Tween::Scale(t, kLabelLandedScale, kLabelFlySeconds).SetDelay(kLabelGrowSeconds);
    }
    // The score counts at once, not when the label lands. At 29 of 30, adding 2 gives 31, which is
    // cut back to 30.
    nowScore += static_cast<float>(add);
    const bool reached = nowScore >= static_cast<float>(AllScore);
    if (reached) nowScore = static_cast<float>(AllScore);
    ShowProgress(true);
    if (reached && ED_OnMaxScore) ED_OnMaxScore();
}
