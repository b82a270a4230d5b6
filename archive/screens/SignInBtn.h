// SignInBtn: the timed gift chest on the home screen. Gifts 1001 to 1015 of the gift-chest table
// (SignInTemplate) each become ready DownTime minutes after the one before was opened; the last
// one then repeats. Waiting, the button counts down ("gift01_idle") and a tap opens the waiting
// panel, where a rewarded video takes two hours off; ready ("gift01_idleZ"), a tap opens the gift
// panel, whose animation pays the gift (gold and gems through the reward panel, and its gun).
// Stored (not flushed): "GA-SignLevel" (the gift level), "GA-SignInTime" (when it is ready, as
// local date-time ticks) and "GA-SignInGift" (the first gift was opened).
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
class Button;
class SceneObject;
class Text;
}  // namespace engine
class SignInTemplate;
class UGUIAnimationEvent;

class SignInBtn : public engine::Component {
    COMPONENT(SignInBtn)
public:
    static constexpr int kFirstLevel = 1001;
    static constexpr int kLastLevel = 1015;
    static constexpr double kVideoSeconds = 2 * 3600.0;  // a watched video takes this off the wait
    static constexpr float kRewardDelay = 0.3f;
    static constexpr const char* kWaitingPrefab = "UI/Prefabs/SignInPanel";
    static constexpr const char* kGiftPrefab = "UI/Prefabs/SignInGet";

    // The wait as the button shows it: total hours, minutes, seconds ("26:00:00" for 26 h).
    static std::string WaitText(double seconds);
    // When the current gift is ready, in wall seconds (now when nothing is stored, or what is
    // stored is not a time, which is logged).
    static double StoredReadyTime();
    static void StoreReadyTime(double wallSeconds);

    int Level = kFirstLevel;
    double KeepTime = 0;  // wall seconds: when the current gift is ready

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void InitLevel();
    void StartTime();
    void UpdateTxTime();
    void OnClickOpen();
    void OnClickSignInPanelClose();
    void CloseSignInPanel();
    void OnClickSignInPanelAccelerate();
    void PlayAds();
    void GetRaw();
    void PupupGift();
    void CloseSignInGet();

    bool IsReady() const;
    engine::SceneObject* WaitingPanel() const { return mSignInPanel.get(); }
    engine::SceneObject* GiftPanel() const { return mSignInGet.get(); }

private:
    engine::SceneObject* BuildPanel(const char* path, UGUIAnimationEvent*& relay);
    void SetWaitLabels(const std::string& text);

    engine::Ref<engine::Button> btn_click;
    engine::Ref<engine::Text> tx_time;
    engine::Ref<engine::Animator> An_Self;
    SignInTemplate* mSignInTemplate = nullptr;
    engine::Ref<engine::SceneObject> mSignInPanel;
    engine::Ref<engine::Animator> An_SignInPanel;
    engine::Ref<engine::Text> CountDown;
    engine::Ref<engine::SceneObject> mSignInGet;
    int mOpenedLevel = 0;  // the gift the open gift panel pays
    bool mVideoOut = false;
};
