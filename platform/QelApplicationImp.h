// The implementation the application object is built on. It is the Android implementation;
// on a desktop build (or when a test asks) every platform operation answers through a
// QelApplicationStandaloneImp instead, so no native layer is needed.
#pragma once
#include <memory>

#include "platform/QelApplicationAndroidImp.h"
#include "platform/QelApplicationStandaloneImp.h"

// Joins the two implementations in one object: it is the Android one by inheritance and owns the
// stand-alone one through a pointer that may be null. Callers hold a single object and never see
// which side answers. The price is that every operation has to be overridden here by hand. One
// that is added to the interface but not to this class would still compile whenever the Android
// class or the base provides it, and would then bypass the stand-alone object on a desktop.
class QelApplicationImp : public QelApplicationAndroidImp {
public:
    using QelApplication::FBShareImage;
    using QelApplication::Share;

    QelApplicationImp();
    // Also destroys the stand-alone object, if there is one; completions waiting in its late video
    // list are not stored in it and remain.
    ~QelApplicationImp() override;

    // Whether objects created from now on answer through the stand-alone implementation
    // (true on desktop builds).
    static void UseStandalone(bool standalone);
    // Tells what the next object will be, not what an existing one is. After UseStandalone(true)
    // on Android this is true, while standalone() on an object made earlier is still false.
    static bool UsesStandalone();
    bool standalone() const { return mStandalone != nullptr; }

    // Not a plain forward like the rest: the stand-alone case wakes this object through the base
    // class, and the owned object is not woken.
    void Awake() override;
    // The stand-alone object is a plain owned member, so its frame work is done only as part of
    // this object's step.
    void Update() override;
    void ShowBanner(bool isTop, const std::string& tag) override;
    void ShowBanner(bool isTop) override;
    void ShowBannerNoRemote(bool isTop) override;
    void HideBanner() override;
    // The forms with and without a completion are routed separately, because stand-alone they
    // differ in more than the argument: the short form first asks whether an advert is available,
    // the long form does not ask.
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
    // A caller must be ready for the completion to run before this returns, since the stand-alone
    // side normally reports inside the call, while Android reports from a later message.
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
    bool CanRateInGame() override;
    void TapticImpact(TapticImpactType tapticImpactType) override;
    void Share(const std::string& text, const std::string& imagePath) override;
    void FBShareText(const std::string& text, const std::string& hashTag, QelStringAction shareCallback) override;
    void FBShareImage(const std::string& hashTag, const std::string& imagePath, QelStringAction shareCallback) override;
    // All Kochava forms are overridden because they do work on the stand-alone side, where they
    // log, even though they are empty on Android.
    void KochavaCustomEvent(const std::string& eventName, const QelStringMap& parameters) override;
    void KochavaCustomEvent(const std::string& eventName, const std::string& key, const std::string& value) override;
    void KochavaCustomEvent(const std::string& eventName) override;
    void KochavaAdViewEvent(const std::string& value) override;
    void AnalyticsCustom(const std::string& eventName, const std::optional<AnalyticsParams>& parameters) override;
    void AnalyticsCustom(const std::string& eventName, const std::string& key, const AnalyticsValue& value) override;
    void AnalyticsCustom(const std::string& eventName) override;
    void AnalyticsCustomSingleParam(const std::string& eventName, const AnalyticsValue& parameter) override;
    void InitBrisvelAdConfigWithGameAccountId(const std::string& gameAccountId, bool completeTask, int isPaid, QelAction callback) override;
    // Returned by value, so the caller gets a map of its own whichever side produced it.
    QelStringMap GetBrisvelAdConfigWithPlacementID(const std::string& placementID) override;
    void RegisterLocalNotification() override;
    void AddLocalNotification(const std::string& notifiText, float waitSecond) override;
    void ClearAllLocalNotifications() override;
    Channel channel() override;
    std::string udid() override;
    bool FacebookHasAuthorized() override;
    std::string FacebookUserId() override;
    void FacebookLogin(QelLoginAction callback) override;
    void FacebookLogout() override;    void UmengLevelStart(const std::string& level) override;
    void UmengLevelFail(const std::string& level) override;
    void UmengLevelFinish(const std::string& level) override;
    void UmengSetUserLevel(int levelNo) override;
    void ReYunTrackEvent(const std::string& eventName) override;
    bool leaderboardSupported() override;
    // Routed here although the Android class has no version of its own; leaving it out would send
    // desktop calls to the inherited one.
    void LoginLeaderboard() override;
    void ReportScoreToLeaderboard(long long score, const std::string& boardId) override;
    bool ShowLeaderboard() override;
    bool ShowAchievements() override;
    bool ReportAchievement(long long score, const std::string& boardId) override;
    void Login() override;

private:
    // Null means Android. It is set in the constructor and not changed afterwards, which is why
    // the routed methods can test it without further state. Being a unique_ptr, it also makes the
    // class impossible to copy.
    std::unique_ptr<QelApplicationStandaloneImp> mStandalone;
};
