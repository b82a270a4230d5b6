// The platform operations on a desktop, with no native layer: each request is written to the
// log and answered at once (rewarded videos always pay, shares answer "1", availability is a
// coin flip), so reward offers, shares and notifications complete without a platform.
// GOLDSHOT_VIDEO sets the rewarded videos: "coin" (the default: a coin says whether one is
// there), "always", "never", or "late[:SECONDS]" (always there, reporting SECONDS of game time
// after it was shown, 5 by default), so tests and scripted runs can play every path.
#pragma once
#include "platform/QelApplication.h"

class QelApplicationStandaloneImp : public QelApplication {
    COMPONENT(QelApplicationStandaloneImp)
public:
    using QelApplication::FBShareImage;
    using QelApplication::Share;

    // F5 loads the active scene again.
    void Update() override;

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
    void ShowIncentivizedAd(QelBoolAction completed, float maxWaitingtimeForRewards) override;
    void ShowIncentivizedAd(QelBoolAction completed) override;
    void ShowIncentivizedAdForTag(const std::string& tag, QelBoolAction completed, float maxWaitingtimeForRewards) override;
    void ShowIncentivizedAdForTag(const std::string& tag, QelBoolAction completed) override;
    bool IsIncentivizedAdAvailable() override;
    bool IsIncentivizedAdAvailableForTag(const std::string& tag) override;
    void SendEmail(const std::string& subject, const std::string& recipients, const std::string& emailBody) override;
    void QuitApp() override;
    void RateByUrl() override {}
    void RateInGame() override {}
    bool CanRateInGame() override { return false; }
    void TapticImpact(TapticImpactType tapticImpactType) override;
    void Share(const std::string& text, const std::string& imagePath) override;
    void FBShareText(const std::string& text, const std::string& hashTag, QelStringAction shareCallback) override;
    void FBShareImage(const std::string& hashTag, const std::string& imagePath, QelStringAction shareCallback) override;
    void KochavaCustomEvent(const std::string& eventName, const QelStringMap& parameters) override;
    void KochavaCustomEvent(const std::string& eventName, const std::string& key, const std::string& value) override;
    void KochavaCustomEvent(const std::string& eventName) override;
    void KochavaAdViewEvent(const std::string& value) override;
    void AnalyticsCustom(const std::string& eventName, const std::optional<AnalyticsParams>& parameters) override;
    void AnalyticsCustom(const std::string& eventName, const std::string& key, const AnalyticsValue& value) override;
    void AnalyticsCustom(const std::string& eventName) override;
    void AnalyticsCustomSingleParam(const std::string& eventName, const AnalyticsValue& parameter) override;
    void InitBrisvelAdConfigWithGameAccountId(const std::string& gameAccountId, bool completeTask, int isPaid,
                                              QelAction callback) override;
    QelStringMap GetBrisvelAdConfigWithPlacementID(const std::string& placementID) override { return {}; }
    void RegisterLocalNotification() override;
    void AddLocalNotification(const std::string& notifiText, float waitSecond) override;
    void ClearAllLocalNotifications() override;
    Channel channel() override { return Channel::android_googleplay; }
    std::string udid() override { return "udid"; }
    bool FacebookHasAuthorized() override { return false; }
    std::string FacebookUserId() override { return "none"; }
    void FacebookLogin(QelLoginAction callback) override;
    void FacebookLogout() override {}

    // The coin of the availability questions; tests can load it.
    static void SetCoin(std::function<bool()> coin);

    enum class VideoMode { Coin, Always, Never, Late };
    struct VideoSetting {
        VideoMode mode = VideoMode::Coin;
        float lateSeconds = 5;
    };
    // GOLDSHOT_VIDEO as it is now (a bad value is logged and reads as the coin).
    static VideoSetting ReadVideoSetting();

private:
    static bool VideoAvailable();
    // Hands late videos their result once their delay is up.
    static void ReportLateVideos();
};
