// The platform operations the game uses (adverts, analytics, vibration, sharing, leaderboards,
// local notifications...), declared once. What needs no native code is done here for every
// platform: the analytics fan-out, the comeback-notification schedule, the leaderboards through
// the social service and the handlers of the native layer's callback messages ("callback_*",
// sent to the object "__qelapplication__"). Implementations: QelApplicationAndroidImp and
// QelApplicationStandaloneImp; the game's one instance is GameApplication.
#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/render/Texture.h"
#include "engine/services/Analytics.h"

using QelAction = std::function<void()>;
using QelBoolAction = std::function<void(bool)>;
using QelStringAction = std::function<void(const std::string&)>;
using QelLoginAction = std::function<void(bool, const std::string&)>;
using QelStringMap = std::map<std::string, std::string>;
using engine::AnalyticsParams;
using engine::AnalyticsValue;

class QelApplication : public engine::Component {
public:
    enum class TapticImpactType { Light = 0, Medium = 1, Heavy = 2 };
    enum class Channel { ios_appstore = 0, ios_brisvel = 1, android_googleplay = 2, android_nuvago = 3, android_brisvel = 4 };

    // The object the native layer addresses its callback messages to.
    static constexpr const char* kObjectName = "__qelapplication__";

    QelApplication();

    engine::Event<> onBannerWasClicked;
    engine::Event<> onADWasClicked;
    engine::Event<> onDidShowAd;
    engine::Event<> onDidHideAd;
    engine::Event<> onDidCompleteAdRewards;
    engine::Event<> onDidCompleteAdRewardsFailed;
    engine::Event<bool, std::string> onFacebookLogin;

    bool HasGettedADRewards() const { return mHasGettedADRewards; }
    bool CanAdsByRemote = true;
    bool CanShowBannerRemote = false;

    // Wake: names the object, adds the sound components, reads the remote switches, keeps alive.
    void Awake() override;

    virtual void ShowBanner(bool isTop, const std::string& tag) = 0;
    virtual void ShowBanner(bool isTop) = 0;
    virtual void ShowBannerNoRemote(bool isTop) = 0;
    virtual void HideBanner() = 0;
    virtual void ShowInterstitialAd(QelAction completed) = 0;
    virtual void ShowInterstitialAd() = 0;
    virtual void ShowInterstitialAdForTag(const std::string& tag, QelAction completed) = 0;
    virtual void ShowInterstitialAdForTag(const std::string& tag) = 0;
    virtual bool IsInterstitialAdAvailable() = 0;
    virtual bool IsInterstitialAdAvailableForTag(const std::string& tag) = 0;
    virtual void ShowStaticInterstitialAd(QelAction completed) = 0;
    virtual void ShowStaticInterstitialAd() = 0;
    virtual void ShowStaticInterstitialAdForTag(const std::string& tag, QelAction completed) = 0;
    virtual void ShowStaticInterstitialAdForTag(const std::string& tag) = 0;
    virtual bool IsStaticInterstitialAdAvailable() = 0;
    virtual bool IsStaticInterstitialAdAvailableForTag(const std::string& tag) = 0;
    virtual void ShowIncentivizedAd(QelBoolAction completed, float maxWaitingtimeForRewards) = 0;
    virtual void ShowIncentivizedAd(QelBoolAction completed) = 0;
    virtual void ShowIncentivizedAdForTag(const std::string& tag, QelBoolAction completed, float maxWaitingtimeForRewards) = 0;
    virtual void ShowIncentivizedAdForTag(const std::string& tag, QelBoolAction completed) = 0;
    virtual bool IsIncentivizedAdAvailable() = 0;
    virtual bool IsIncentivizedAdAvailableForTag(const std::string& tag) = 0;
    virtual void SendEmail(const std::string& subject, const std::string& recipients, const std::string& emailBody) = 0;
    virtual void QuitApp() = 0;
    virtual void RateByUrl() = 0;
    // Opens a web address with the platform's link opener; the desktop logs it.
    virtual void OpenURL(const std::string& url);
    virtual void RateInGame() = 0;
    virtual bool CanRateInGame() = 0;
    virtual void TapticImpact(TapticImpactType tapticImpactType) = 0;
    virtual void Share(const std::string& text, const std::string& imagePath) = 0;
    virtual void FBShareText(const std::string& text, const std::string& hashTag, QelStringAction shareCallback) = 0;
    virtual void FBShareImage(const std::string& hashTag, const std::string& imagePath, QelStringAction shareCallback) = 0;
    virtual void KochavaCustomEvent(const std::string& eventName, const QelStringMap& parameters) = 0;
    virtual void KochavaCustomEvent(const std::string& eventName, const std::string& key, const std::string& value) = 0;
    virtual void KochavaCustomEvent(const std::string& eventName) = 0;
    virtual void KochavaAdViewEvent(const std::string& value) = 0;
    virtual void AnalyticsCustom(const std::string& eventName, const std::optional<AnalyticsParams>& parameters) = 0;
    virtual void AnalyticsCustom(const std::string& eventName, const std::string& key, const AnalyticsValue& value) = 0;
    virtual void AnalyticsCustom(const std::string& eventName) = 0;
    virtual void AnalyticsCustomSingleParam(const std::string& eventName, const AnalyticsValue& parameter) = 0;
    virtual void UmengLevelStart(const std::string& level) {}
    virtual void UmengLevelFail(const std::string& level) {}
    virtual void UmengLevelFinish(const std::string& level) {}
    virtual void UmengSetUserLevel(int levelNo) {}
    virtual void ReYunTrackEvent(const std::string& eventName) {}
    virtual void InitBrisvelAdConfigWithGameAccountId(const std::string& gameAccountId, bool completeTask, int isPaid,
                                                      QelAction callback) = 0;
    virtual QelStringMap GetBrisvelAdConfigWithPlacementID(const std::string& placementID) = 0;
    virtual void RegisterLocalNotification() = 0;
    virtual void AddLocalNotification(const std::string& notifiText, float waitSecond) = 0;
    virtual void ClearAllLocalNotifications() = 0;
    virtual bool leaderboardSupported() { return false; }
    virtual void LoginLeaderboard() {}
    virtual void ReportScoreToLeaderboard(long long score, const std::string& boardId);
    virtual bool ShowLeaderboard();
    virtual bool ShowAchievements();
    virtual bool ReportAchievement(long long score, const std::string& boardId);
    virtual Channel channel() = 0;
    virtual std::string udid() = 0;
    virtual void Login();
    virtual bool FacebookHasAuthorized() = 0;
    virtual std::string FacebookUserId() = 0;
    virtual void FacebookLogin(QelLoginAction callback) = 0;
    virtual void FacebookLogout() = 0;

    // Picture shares: the picture goes to "<data folder>/temp_share_image.png" (replaced each
    // time) and on to the path forms.
    void Share(const std::string& imagePath);
    void Share(const engine::Texture2D& image);
    void Share(const std::string& text, const engine::Texture2D& image);
    void FBShareImage(const std::string& hashTag, const engine::Texture2D& image, QelStringAction shareCallback);
    static std::filesystem::path ShareImagePath();

    // Analytics fan-out: the engine's analytics service first, then AnalyticsCustom.
    void EngineAnalyticsCustom(const std::string& eventName, const std::optional<AnalyticsParams>& parameters);
    void EngineAnalyticsCustom(const std::string& eventName, const std::string& key, const AnalyticsValue& value);
    void EngineAnalyticsCustom(const std::string& eventName);
    // Seven comeback notifications from now on the local clock; each text may hold variants
    // separated by "|||". An empty text skips its notifications.
    void AddCommonLocalNotifications(const std::string& morrowMsg, const std::string& day357Msg,
                                     const std::string& day468Msg);
    void InitRemoteSetting();

    // Native callback messages.
    void callback_bannerWasClicked(std::string tag);
    void callback_didCompleteAdWithTag(std::string tag);
    void callback_didFailToCompleteAdWithTag(std::string tag);
    void callback_didShowAdWithTag(std::string tag);
    void callback_didHideAdWithTag(std::string tag);
    void callback_didClickAdWithTag(std::string tag);
    void callback_fbShareResult(std::string result);
    void callback_registerNotificationResult(std::string result);
    void callback_registerNotification_launch();
    void callback_completeFacebookLogin(std::string userId);
    void callback_failedFacebookLogin();

    // The engine's global listener volume, muted while an advert shows.
    static float masterVolume();
    static void SetMasterVolume(float volume);
    static const char* TapticName(TapticImpactType type);

protected:
    // One variant of a "|||"-separated text, chosen at random.
    static std::string getRandomString(const std::string& str);
    QelStringAction mShareCallback;
    bool mHasGettedADRewards = false;
    // False after an advert flow gave up waiting: a late show message of that advert then
    // leaves the sound on. The next advert request sets it again.
    bool mMuteOnShow = true;
};
