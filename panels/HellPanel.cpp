/*
 * Runs the Hell mode display from menu to play to loss. SuperOnAwake finds the widgets, hooks up
 * the buttons and creates the counters; SuperOnStart then shows what the opener has set in the
 * public fields. GameBullet, UseOneBullet and SetGod update the display in play, and GameLose
 * opens the loss mask with its countdown. From there a finished video leads through OnAdsFinished
 * to GetRaw, while a tap on btn_No or the end of the countdown leads through OnClickNo to Decline.
 * mIsDecided lets only one of these two ends happen for a loss.
 */
#include "panels/HellPanel.h"

#include <string>

#include "archive/GameArchives.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "framework/SampleSound2D.h"
#include "framework/TimerManager.h"
#include "framework/ZebTools.h"
#include "framework/tables/StringTemplate.h"
#include "framework/ui/UGUIAnimationEvent.h"
#include "panels/GemFlyPanel.h"
#include "panels/GoldPanel.h"
#include "panels/RewardedVideo.h"
#include "platform/GameApplication.h"

using namespace engine;

REGISTER_COMPONENT(HellPanel);

namespace {
constexpr int kSmallIcons = 3;

std::string LevelText(const char* key, int level) { return ZebTools::Format(StringTemplate::TextOf(key), std::to_string(level)); }

void SetText(const Ref<Text>& text, const std::string& value) {
    if (Text* t = text.get()) t->SetText(value);
}

void Show(SceneObject* obj, bool on) {
    if (obj) obj->SetActive(on);
}

template <typename T>
void Show(const Ref<T>& c, bool on) {
    if (T* o = c.get()) o->gameObject().SetActive(on);
}

Button* Bind(SceneObject* root, const char* name, HellPanel* panel, void (HellPanel::*handler)()) {
    auto* b = QelUtils::FindComponent<Button>(root, name);
    if (b) b->onClick += Event<>::Listener(panel, handler);
    return b;
}

void Play(const Ref<Animator>& animator, const char* state) {
    if (Animator* a = animator.get()) a->Play(state);
}
}  // namespace

void HellPanel::SuperOnAwake() {
    SceneObject* root = &gameObject();
    tx_level = QelUtils::FindComponent<Text>(root, "tx_level");
    tx_count = QelUtils::FindComponent<Text>(root, "tx_count");
    if (Text* count = tx_count.get())
        for (int i = 0; i < kSmallIcons; ++i)
            Lis_Bulletb.emplace_back(QelUtils::FindGameObjectByName(&count->gameObject(), "bulletb_" + std::to_string(i)));
    An_Self = root->GetComponent<Animator>();

    // The lobby is the home screen: its own buttons choose the modes and open the lists.
    for (const char* name : {"btn_achievement", "btn_ranking", "btn_model"})
        if (SceneObject* b = QelUtils::FindGameObjectByNameInAllChildren(root, name)) b->SetActive(!GameArchives::IsParkingOpen());
    Bind(root, "btn_achievement", this, &HellPanel::OnClickAchievement);
    btn_Ads = Bind(root, "btn_Ads", this, &HellPanel::OnClickAds);
    btn_No = Bind(root, "btn_No", this, &HellPanel::OnClickNo);
    Bind(root, "btn_god", this, &HellPanel::OnClickGod);
    Bind(root, "btn_skin", this, &HellPanel::OnClickSkin);
    Bind(root, "btn_model", this, &HellPanel::OnClickModel);

    if (Text* level = tx_level.get()) {
        GoldPanel::Create(level->gameObject().parent());
        GemPanel::Create(level->gameObject().parent());
    }

    mGauge.Find(root);
    sp_mask = QelUtils::FindComponent<Image>(root, "sp_mask");
    Show(sp_mask, false);
    Bullet = QelUtils::FindGameObjectByName(root, "Bullet");
    Btn = QelUtils::FindGameObjectByName(root, "Btn");
    tx_mask_max = QelUtils::FindComponent<Text>(root, "tx_mask_max");
    tx_mask_time = QelUtils::FindComponent<Text>(root, "tx_mask_time");
    if (Text* t = tx_mask_time.get()) {
        An_mask_time = t->GetComponent<Animator>();
        if (auto* relay = t->GetComponent<UGUIAnimationEvent>()) relay->SetCallBackEvent("UpdateTimeText", ED_Void([] {}));
    }
    tx_mask_level = QelUtils::FindComponent<Text>(root, "tx_mask_level");
    timeDown = Bind(root, "timeDown", this, &HellPanel::OnClickTimeDown);
    if (Button* t = timeDown.get())
        for (int i = 0; i < kCountdownSeconds; ++i)
            Lis_Time.emplace_back(QelUtils::FindComponent<Animator>(&t->gameObject(), "time_" + std::to_string(i)));
    RegisterMethod("GetRaw", &HellPanel::GetRaw);
}

void HellPanel::SuperOnStart() {
    SetNoGodBtn(!IsFullAutomatic);
    ShowLevelLine();
    SetGod(Score, false);
}

void HellPanel::ShowLevelLine() {
    if (HellLEvelIndex > 1) {
        SetLevelTx(HellLEvelIndex);
    } else {
        // The line shows the best level here, so the run's level is stored by hand for the loss
        // mask, as SetLevelTx would have done.
        MaxHellLevel = HellLEvelIndex;
        SetText(tx_level, LevelText("@1029", GameArchives::MaxHellLevelIndex()));
    }
}

// The loop's handler points at this panel, so the loop must not outlive it.
void HellPanel::OnDestroy() { StopCountdown(); }

void HellPanel::SetLevelTx(int index) {
    MaxHellLevel = index;
    SetText(tx_level, LevelText("@1033", index));
}

void HellPanel::SetNoGodBtn(bool isHave) { mGauge.ShowGroup(isHave); }

void HellPanel::GameBullet(int count) {
    Show(Btn.get(), false);
    Show(Bullet.get(), true);
    SetLevelTx(HellLEvelIndex);
    BulletCount = count;
    ShowBulletCount();
}

void HellPanel::ShowBulletCount() {
    const bool unlimited = BulletCount == -1;
    SetText(tx_count, unlimited ? std::string("∞") : "x" + std::to_string(BulletCount));
    // With 2 bullets the text is x2 and icons 0 and 1 show; with 5 all the icons show and only the
    // text tells the rest.
    for (int i = 0; i < static_cast<int>(Lis_Bulletb.size()); ++i) Show(Lis_Bulletb[i].get(), unlimited || i < BulletCount);
}

bool HellPanel::UseOneBullet() {
    BulletCount -= 1;
    // The last bullet takes the god group with it, so the gauge can't be pressed once the gun is
    // empty.
    if (BulletCount == 0) mGauge.ShowGroup(false);
    ShowBulletCount();
    PunchCount(tx_count.get());
    return BulletCount == 0;
}

void HellPanel::SetGod(float score, bool isTw) {
    Score = score;
    mGauge.Show(score, isTw, this);
}

void HellPanel::OnClickGod() {
    if (Score >= 1) {
        mGauge.ShowGlow(false);
        // Score drops to 0 at once while the fill takes 5 s to drain, so a second press during the
        // drain does not start it again.
        Score = 0;
        mGauge.KillTweens();
        mGauge.TweenTo(0, kGodSeconds, this);
    }
    if (ED_OnClickGod) ED_OnClickGod();
}

void HellPanel::GameEnd() {
    mGauge.ShowGroup(false);
    if (Text* t = tx_count.get()) Show(t->gameObject().parent(), false);
}

void HellPanel::GameLose() {
    SampleSound2D::PlayEffect("ouch0");
    // Each loss starts afresh with ten seconds and an open decision; the flag may still be set
    // from the loss before.
    AllTime = kCountdownSeconds;
    mIsDecided = false;
    SetText(tx_mask_level, LevelText("@1033", MaxHellLevel));
    SetText(tx_mask_max, LevelText("@1029", GameArchives::MaxHellLevelIndex()));
    Show(sp_mask, true);
    // The revive is offered only while none has been used; otherwise the mask opens in its other
    // state and no countdown runs.
    if (HellPanelResetCount <= 0) {
        Play(An_Self, "openlose");
        StartCountdown(kFirstTickMs);
    } else {
        Play(An_Self, "showlose");
        Show(timeDown, false);
    }
}

void HellPanel::StartCountdown(int firstDelayMs) {
    StopCountdown();
    if (TimerManager* timers = Singleton<TimerManager>::Instance())
        timers->DoLoop(firstDelayMs, kTickMs, Handler<>(this, &HellPanel::TimeDown));
}

// The loop is cleared by an equal handler, same object and method, so no timer id is kept. Calling
// this with no loop running is part of normal use, as StartCountdown does it first.
void HellPanel::StopCountdown() { TimerManager::ClearEverywhere(Handler<>(this, &HellPanel::TimeDown)); }

void HellPanel::TimeDown() {
    // AllTime counts from 10 down to 0, and the tick after 0 finds -1 and declines. That makes
    // eleven ticks with a number and a twelfth that ends it.
    if (AllTime < 0) {
        StopCountdown();
        Show(timeDown, false);
        Show(btn_Ads, false);
        OnClickNo();
        return;
    }
    if (AllTime != kCountdownSeconds) Play(An_mask_time, "time_s");
    // At 10 no marker plays; at 9 time_0 does, at 8 time_0 and time_1, so each tick calls Play on
    // the earlier ones as well.
    for (int i = 0; i < static_cast<int>(Lis_Time.size()) && i < kCountdownSeconds - AllTime; ++i) Play(Lis_Time[i], "time");
    SampleSound2D::PlayEffect("Count Down");
    SetText(tx_mask_time, std::to_string(AllTime));
    AllTime -= 1;
}

void HellPanel::OnClickTimeDown() {
    if (mIsDecided) return;
    // A delay of 0 asks for the next tick at once, so each tap skips the rest of the current
    // second. AllTime is kept, not reset.
    StartCountdown(0);
}

void HellPanel::OnClickAds() { PlayAds(); }

void HellPanel::PlayAds() {
    if (mIsDecided || mIsAdsShowing) return;
    GameApplication* app = GameApplication::Instance();
    if (!app->IsIncentivizedAdAvailable()) {
        RewardedVideo::Toast("@1021");  // the countdown goes on
        return;
    }
    // The time stands still during the video; AllTime keeps its value for OnAdsFinished to go on
    // from if the video is broken off.
    StopCountdown();
    mIsAdsShowing = true;
    // The video can outlast the panel, so the callback holds a reference it can check instead of
    // this.
    Ref<HellPanel> self(this);
    app->ShowIncentivizedAd([self](bool finished) {
        if (HellPanel* panel = self.get()) {
            panel->OnAdsFinished(finished);
        } else if (finished) {
            // the revive replays a level that is no longer on screen: nothing to credit
            Log::Info("\"hellReset\": a video finished after its screen closed; it starts nothing");
        }
    });
}

void HellPanel::OnAdsFinished(bool finished) {
    mIsAdsShowing = false;
    // The player may have declined while the video was out; the decline stands, and nothing is
    // reported or paid.
    if (mIsDecided) return;
    GameApplication::ReportRewardedVideo(finished, "hellReset", {{"level", MaxHellLevel}});
    if (!finished) {
        StartCountdown(0);
        return;
    }
    mIsDecided = true;
    StopCountdown();  // a tap on the countdown may have restarted it during the video
    GameApplication* app = GameApplication::Instance();
    app->ReYunTrackEvent("event_10");
    app->EngineAnalyticsCustom("Ads_hellReset", AnalyticsParams{{"action", std::string("Ads")}});
    // GetRaw is called by the name registered in SuperOnAwake. The loss is already decided by
    // then, so a tap on btn_No during the 0.3 s cannot decline it.
    Invoke("GetRaw", kRewardDelay);
}

// The revive's reward: the reward panel with one gem (paid only with the lobby off), then the
// revive itself.
void HellPanel::GetRaw() {
    GemFlyPanel::Open(0, 0, kReviveGems);
    if (ED_OnClickReset) ED_OnClickReset();
}

// Declining stays open while a video is out, so a video that never reports back strands no one.
void HellPanel::OnClickNo() {
    if (mIsDecided) return;
    mIsDecided = true;
    Decline();
}

void HellPanel::Decline() {
    StopCountdown();
    Show(btn_Ads, false);
    if (ED_OnClickNo) ED_OnClickNo();
    if (GameApplication* app = GameApplication::Instance()) app->HideBanner();
    GameArchives::ShowBanner();
}

void HellPanel::OnClickSkin() {
    if (ED_OnClickSkin) ED_OnClickSkin();
}

void HellPanel::OnClickAchievement() {
    if (ED_OnClickAchievement) ED_OnClickAchievement();
}

void HellPanel::OnClickModel() {
    if (ED_OnClickModel) ED_OnClickModel(false);
}
