// The platform operations on Android: each becomes a static call into the native layer's
// classes com.qelgame.UBridge and com.qelgame.AppActivity (through QelNativeBridge::Current()),
// and the advert completion flows run on the callback messages that come back.
// Rewarded video: show, result and hide messages finish the request once; a result after the
// hide is awaited for maxWaitingtimeForRewards seconds. A request that hears nothing for
// kRewardSilenceSeconds of real time finishes too, paid only when an earned result had come, with the sound
// back on; whatever of that advert arrives later pays and mutes nothing.
#pragma once
#include "platform/QelApplication.h"
#include "platform/QelNativeBridge.h"

// Declares the Android side of the platform interface, where an advert request outlives the call
// that made it. The caller's completion waits in a member slot until a handler without arguments
// picks it up, so the slots, the earned flag and the timer id are the state that ties the show
// methods to the handlers. Interstitials, static interstitials and rewarded videos have separate
// slots. A few operations have empty or constant bodies here and reach no native code, so callers
// can use them without testing for the platform.
class QelApplicationAndroidImp : public QelApplication {
    COMPONENT(QelApplicationAndroidImp)
public:
    using QelApplication::FBShareImage;
    using QelApplication::Share;

    static constexpr const char* kUBridge = "com.qelgame.UBridge";
    static constexpr const char* kAppActivity = "com.qelgame.AppActivity";
    // Far longer than a normal wait for one message, because a whole video may play between two of
    // them; a value shorter than an advert would end requests that are still running.
    static constexpr float kRewardSilenceSeconds = 60;

    QelApplicationAndroidImp();
    void Awake() override;

    void ShowBanner(bool isTop, const std::string& tag) override;
    void ShowBanner(bool isTop) override;
    void ShowBannerNoRemote(bool isTop) override;
    void HideBanner() override;
    void ShowInterstitialAd(QelAction completed) override;
    void ShowInterstitialAd() override;
    void ShowInterstitialAdForTag(const std::string& tag, QelAction completed) override;
    void ShowInterstitialAdForTag(const std::string& tag) override;
    bool IsInterstitialAdAvailable() override;
    bool IsInterstitialAdAvailableForTag(const std::string& tag) override;
    void ShowStaticInterstitialAd(QelAction completed) override;
    void ShowStaticInterstitialAd() override;
    void ShowStaticInterstitialAdForTag(const std::string& tag, QelAction completed) override;
    void ShowStaticInterstitialAdForTag(const std::string& tag) override;
    bool IsStaticInterstitialAdAvailable() override;
    bool IsStaticInterstitialAdAvailableForTag(const std::string& tag) override;
    // The wait covers only a result that comes after the hide. The limit on total silence is the
    // separate constant above, so a small value here does not shorten the time a video may play.
    void ShowIncentivizedAd(QelBoolAction completed, float maxWaitingtimeForRewards) override;
    void ShowIncentivizedAd(QelBoolAction completed) override;
    void ShowIncentivizedAdForTag(const std::string& tag, QelBoolAction completed, float maxWaitingtimeForRewards) override;
    void ShowIncentivizedAdForTag(const std::string& tag, QelBoolAction completed) override;
    bool IsIncentivizedAdAvailable() override;
    bool IsIncentivizedAdAvailableForTag(const std::string& tag) override;
    void SendEmail(const std::string& subject, const std::string& recipients, const std::string& emailBody) override;
    void QuitApp() override;
    void RateByUrl() override;
    void RateInGame() override;
    // Answered without asking the native layer: a caller that tests this before RateInGame takes
    // its other path on Android.
    bool CanRateInGame() override { return false; }
    void TapticImpact(TapticImpactType tapticImpactType) override;
    void Share(const std::string& text, const std::string& imagePath) override;
    void FBShareText(const std::string& text, const std::string& hashTag, QelStringAction shareCallback) override;
    void FBShareImage(const std::string& hashTag, const std::string& imagePath, QelStringAction shareCallback) override;
    // The four Kochava overloads accept the event and drop it. All are overridden, so no form of
    // the call falls through to the base class.
    void KochavaCustomEvent(const std::string&, const QelStringMap&) override {}
    void KochavaCustomEvent(const std::string&, const std::string&, const std::string&) override {}
    void KochavaCustomEvent(const std::string&) override {}
    void KochavaAdViewEvent(const std::string&) override {}
    void AnalyticsCustom(const std::string& eventName, const std::optional<AnalyticsParams>& parameters) override;
    void AnalyticsCustom(const std::string& eventName, const std::string& key, const AnalyticsValue& value) override;
    void AnalyticsCustom(const std::string& eventName) override;
    void AnalyticsCustomSingleParam(const std::string& eventName, const AnalyticsValue& parameter) override;
    void UmengLevelStart(const std::string& level) override;
    void UmengLevelFail(const std::string& level) override;
    void UmengLevelFinish(const std::string& level) override;
    void UmengSetUserLevel(int levelNo) override;
    void ReYunTrackEvent(const std::string& eventName) override;
    void InitBrisvelAdConfigWithGameAccountId(const std::string& gameAccountId, bool completeTask, int isPaid,
                                              QelAction callback) override;
    QelStringMap GetBrisvelAdConfigWithPlacementID(const std::string& placementID) override;
    // The three local notification calls do nothing on this platform; a caller gets no sign that
    // its text was not scheduled.
    void RegisterLocalNotification() override {}
    void AddLocalNotification(const std::string&, float) override {}
    void ClearAllLocalNotifications() override {}
    bool leaderboardSupported() override;
    void ReportScoreToLeaderboard(long long score, const std::string& boardId) override;
    bool ShowLeaderboard() override;
    bool ShowAchievements() override;
    bool ReportAchievement(long long score, const std::string& boardId) override;
    Channel channel() override;
    std::string udid() override;
    void Login() override;
    bool FacebookHasAuthorized() override;
    std::string FacebookUserId() override;
    void FacebookLogin(QelLoginAction callback) override;
    void FacebookLogout() override;

    // "k1,v1,k2,v2" in the map's order; none gives the null string.
    static NativeArg AnalyticsParamText(const std::optional<AnalyticsParams>& parameters);

private:
    // Takes the hide handler and the completion slot as parameters, so one set of steps can serve
    // both interstitial kinds. The slot is a reference to a member, not a copy: the handler runs
    // after this call has returned and has to find the completion in the object.
    void ShowUntilHidden(void (QelApplicationAndroidImp::*onHide)(), QelAction& slot, const char* nativeMethod,
                         const std::string& tag, QelAction completed);
    // The hide handlers carry no arguments, so nothing in the message says which request it
    // belongs to; the slot of that kind is the only link.
    void onInterstitialAdDidHideAd();
    void onStaticInterstitialAdDidHideAd();
    void onIncentivizedAdDidHideAd();
    void onIncentivizedAdDidCompleted();
    void onShowIncentivizedAdCompleted();
    void onIncentivizedAdReported();
    void onIncentivizedAdSilent();
    // A routine rather than a blocking wait, so frames and callback messages go on while the
    // silence is being measured.
    engine::Routine SilenceTimer();
    void OnBrisvelAdConfigDelayCallback();
    void SubscribeIncentivizedHandlers(bool subscribe);
    void FinishIncentivized(bool result);

    std::string mJavaClassUBridge, mJavaClassAppActivity;
    // One slot for each interstitial kind, so a plain and a static request do not overwrite each
    // other's completion. A slot holds a single completion, not a queue.
    QelAction _lastCompleteInterstitialAdCallback;
    QelAction _lastCompleteStaticInterstitialAdCallback;
    float _DelayCompleted = 0;
    QelBoolAction _lastCompleteIncentivizedADCallback;
    // Kept apart from the completion because the result and the hide are separate messages. If the
    // result comes and the hide never does, the request ends after 60 silent seconds and this flag
    // makes it a paid one; without the result the same ending is unpaid.
    bool mRewardEarned = false;  // an earned result came for the waiting request
    // Zero until a silence timer has been started; the id is kept so that later handlers can refer
    // to the running routine.
    engine::RoutineId mSilenceTimer = 0;
    QelAction _onBrisvelAdConfigDelayCallback;
};
