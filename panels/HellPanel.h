// HellPanel: the Hell mode display. Before the first press of a map it shows the menu group
// "Btn" (the lobby button) and, at the first level, the best level; while playing the level,
// the bullets left and the god gauge; when a map is lost, the loss mask with the level reached
// and the best level, and once a run a revive by rewarded video with a ten-second countdown
// whose end declines it. Carries the gold and gem counters.
//   hud->GameBullet(bullets);  hud->SetGod(score, true);  hud->GameLose();
// The countdown, the gauge tweens and the revive's delayed reward end with the panel.
#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "framework/EventDelegates.h"
#include "framework/ui/EffectWidget.h"
#include "panels/GodGauge.h"

namespace engine {
class Animator;
class Button;
class Image;
class SceneObject;
class Text;
}  // namespace engine

class HellPanel : public EffectWidget {
    COMPONENT(HellPanel)
public:
    static constexpr int kCountdownSeconds = 10;
    static constexpr int kFirstTickMs = 500;
    static constexpr int kTickMs = 1000;
    static constexpr float kGodSeconds = 5.0f;
    static constexpr float kRewardDelay = 0.3f;
    static constexpr int kReviveGems = 1;

    // Set by the opener.
    bool IsFullAutomatic = false;
    float Score = 0;
    int BulletCount = 0;           // -1: unlimited
    int HellLEvelIndex = 1;        // the run's level; 1 shows the best level before play
    int HellPanelResetCount = 0;   // revives used in the run: 0 offers one
    ED_Void ED_OnClickGod;
    ED_Void ED_OnClickNo;
    ED_Void ED_OnClickReset;
    ED_Void ED_OnClickSkin;
    ED_Void ED_OnClickAchievement;
    ED_Void_B ED_OnClickModel;

    // The level last shown by SetLevelTx: the level reached.
    int MaxHellLevel = 0;
    // Seconds left on the revive countdown.
    int AllTime = kCountdownSeconds;

    // The first press of a map (or god mode): from the menu to play.
    void GameBullet(int count);
    void SetGod(float score, bool isTw);
    // Spends one bullet; true when none is left.
    bool UseOneBullet();
    void SetLevelTx(int index);
    // The level line for HellLEvelIndex (the best level at the first). The start shows it; an
    // opener that opens the display during a frame calls it too, or the line is blank that frame.
    void ShowLevelLine();
    void SetNoGodBtn(bool isHave);
    void GameEnd();
    void GameLose();

    void SuperOnAwake() override;
    void SuperOnStart() override;
    void OnDestroy() override;

private:
    void ShowBulletCount();
    void TimeDown();
    // Stops a running countdown first, so at most one runs.
    void StartCountdown(int firstDelayMs);
    void StopCountdown();
    void OnClickGod();
    void OnClickSkin();
    void OnClickAchievement();
    void OnClickModel();
    void OnClickAds();
    void OnClickNo();
    void OnClickTimeDown();
    void PlayAds();
    void OnAdsFinished(bool finished);
    void GetRaw();
    void Decline();

    // A revive earned or declined decides the loss: later taps do nothing. One video at a time.
    bool mIsDecided = false;
    bool mIsAdsShowing = false;
    GodGauge mGauge;
    std::vector<engine::Ref<engine::SceneObject>> Lis_Bulletb;
    std::vector<engine::Ref<engine::Animator>> Lis_Time;
    engine::Ref<engine::Animator> An_Self, An_mask_time;
    engine::Ref<engine::Text> tx_level, tx_count, tx_mask_max, tx_mask_time, tx_mask_level;
    engine::Ref<engine::Image> sp_mask;
    engine::Ref<engine::Button> btn_Ads, btn_No, timeDown;
    engine::Ref<engine::SceneObject> Btn, Bullet;
};
