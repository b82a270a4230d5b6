/*
 * Sends each platform call to one of two implementations, chosen once per object. The constructor
 * reads a file-wide flag and either creates the stand-alone object or leaves the pointer null;
 * after that every routed method tests the pointer and calls the same method there or in the
 * Android base class. Awake is the one operation that does not follow this pattern. UseStandalone
 * therefore has to be called before the object is constructed to have an effect on it.
 */
#include "platform/QelApplicationImp.h"

namespace {
#ifdef __ANDROID__
// The starting value follows the build target, but the flag is an ordinary variable, so a test on
// either target can change it at run time.
bool gUseStandalone = false;
#else
// Holds for every target that is not Android, not just for desktops.
bool gUseStandalone = true;
#endif
}  // namespace

// Each operation goes to the stand-alone implementation when there is one, else to Android's.
#define ROUTE(call)                           \
    if (mStandalone) return mStandalone->call; \
    return QelApplicationAndroidImp::call

// The flag is looked at here and nowhere else in the object's life. Changing it later leaves
// mStandalone as it is, so an object cannot switch sides halfway through an advert request.
QelApplicationImp::QelApplicationImp() {
    if (gUseStandalone) mStandalone = std::make_unique<QelApplicationStandaloneImp>();
}
QelApplicationImp::~QelApplicationImp() = default;

// Changes the flag only; objects that already exist keep their implementation.
void QelApplicationImp::UseStandalone(bool standalone) { gUseStandalone = standalone; }
bool QelApplicationImp::UsesStandalone() { return gUseStandalone; }

// The desktop keeps the plain wake step: no native classes to open.
void QelApplicationImp::Awake() {
    // The base step runs on this object, not on mStandalone, whose own Awake is never called from
    // here. The qualified name matters: an unqualified Awake() would call this method again
    // without end.
    if (mStandalone) QelApplication::Awake();
    else QelApplicationAndroidImp::Awake();
}

// ROUTE expands to a conditional return followed by a plain return, so it has to be the last thing
// in a body; a statement after it would never run. Returning a void expression from a void method
// is legal, which lets one macro serve both kinds. Without this forward the stand-alone object
// would get no frame step, and its late videos would never report. The Android class declares no
// Update, so the other branch reaches the inherited one.
void QelApplicationImp::Update() { ROUTE(Update()); }

void QelApplicationImp::ShowBanner(bool isTop, const std::string& tag) { ROUTE(ShowBanner(isTop, tag)); }
void QelApplicationImp::ShowBanner(bool isTop) { ROUTE(ShowBanner(isTop)); }
void QelApplicationImp::ShowBannerNoRemote(bool isTop) { ROUTE(ShowBannerNoRemote(isTop)); }
void QelApplicationImp::HideBanner() { ROUTE(HideBanner()); }
// The macro pastes std::move into both branches, but the first one returns, so the completion is
// moved exactly once.
void QelApplicationImp::ShowInterstitialAd(QelAction completed) { ROUTE(ShowInterstitialAd(std::move(completed))); }
void QelApplicationImp::ShowInterstitialAd() { ROUTE(ShowInterstitialAd()); }
void QelApplicationImp::ShowInterstitialAdForTag(const std::string& tag, QelAction completed) { ROUTE(ShowInterstitialAdForTag(tag, std::move(completed))); }
void QelApplicationImp::ShowInterstitialAdForTag(const std::string& tag) { ROUTE(ShowInterstitialAdForTag(tag)); }
// A query, not a reservation: the stand-alone side tosses afresh for each call, so two calls in a
// row may disagree. Keep the answer if it is needed twice.
bool QelApplicationImp::IsInterstitialAdAvailable() { ROUTE(IsInterstitialAdAvailable()); }
bool QelApplicationImp::IsInterstitialAdAvailableForTag(const std::string& tag) { ROUTE(IsInterstitialAdAvailableForTag(tag)); }
void QelApplicationImp::ShowStaticInterstitialAd(QelAction completed) { ROUTE(ShowStaticInterstitialAd(std::move(completed))); }
void QelApplicationImp::ShowStaticInterstitialAd() { ROUTE(ShowStaticInterstitialAd()); }
void QelApplicationImp::ShowStaticInterstitialAdForTag(const std::string& tag, QelAction completed) { ROUTE(ShowStaticInterstitialAdForTag(tag, std::move(completed))); }
void QelApplicationImp::ShowStaticInterstitialAdForTag(const std::string& tag) { ROUTE(ShowStaticInterstitialAdForTag(tag)); }
bool QelApplicationImp::IsStaticInterstitialAdAvailable() { ROUTE(IsStaticInterstitialAdAvailable()); }
bool QelApplicationImp::IsStaticInterstitialAdAvailableForTag(const std::string& tag) { ROUTE(IsStaticInterstitialAdAvailableForTag(tag)); }
// The waiting time matters on Android only; the stand-alone side ignores it and takes its delay
// from the environment setting.
void QelApplicationImp::ShowIncentivizedAd(QelBoolAction completed, float maxWaitingtimeForRewards) { ROUTE(ShowIncentivizedAd(std::move(completed), maxWaitingtimeForRewards)); }
void QelApplicationImp::ShowIncentivizedAd(QelBoolAction completed) { ROUTE(ShowIncentivizedAd(std::move(completed))); }
void QelApplicationImp::ShowIncentivizedAdForTag(const std::string& tag, QelBoolAction completed, float maxWaitingtimeForRewards) { ROUTE(ShowIncentivizedAdForTag(tag, std::move(completed), maxWaitingtimeForRewards)); }
void QelApplicationImp::ShowIncentivizedAdForTag(const std::string& tag, QelBoolAction completed) { ROUTE(ShowIncentivizedAdForTag(tag, std::move(completed))); }
// Unlike the interstitial queries, the stand-alone answer here follows the video setting and is
// tossed only in coin mode.
bool QelApplicationImp::IsIncentivizedAdAvailable() { ROUTE(IsIncentivizedAdAvailable()); }
bool QelApplicationImp::IsIncentivizedAdAvailableForTag(const std::string& tag) { ROUTE(IsIncentivizedAdAvailableForTag(tag)); }
void QelApplicationImp::SendEmail(const std::string& subject, const std::string& recipients, const std::string& emailBody) { ROUTE(SendEmail(subject, recipients, emailBody)); }
void QelApplicationImp::QuitApp() { ROUTE(QuitApp()); }
void QelApplicationImp::RateByUrl() { ROUTE(RateByUrl()); }
void QelApplicationImp::RateInGame() { ROUTE(RateInGame()); }
// Has to be routed although Android's answer is constant, or the stand-alone object's own answer
// would be hidden.
bool QelApplicationImp::CanRateInGame() { ROUTE(CanRateInGame()); }
void QelApplicationImp::TapticImpact(TapticImpactType tapticImpactType) { ROUTE(TapticImpact(tapticImpactType)); }
void QelApplicationImp::Share(const std::string& text, const std::string& imagePath) { ROUTE(Share(text, imagePath)); }
void QelApplicationImp::FBShareText(const std::string& text, const std::string& hashTag, QelStringAction shareCallback) { ROUTE(FBShareText(text, hashTag, std::move(shareCallback))); }
void QelApplicationImp::FBShareImage(const std::string& hashTag, const std::string& imagePath, QelStringAction shareCallback) { ROUTE(FBShareImage(hashTag, imagePath, std::move(shareCallback))); }
// On Android the event is dropped; the stand-alone side logs the name and leaves the parameters
// out.
void QelApplicationImp::KochavaCustomEvent(const std::string& eventName, const QelStringMap& parameters) { ROUTE(KochavaCustomEvent(eventName, parameters)); }
void QelApplicationImp::KochavaCustomEvent(const std::string& eventName, const std::string& key, const std::string& value) { ROUTE(KochavaCustomEvent(eventName, key, value)); }
void QelApplicationImp::KochavaCustomEvent(const std::string& eventName) { ROUTE(KochavaCustomEvent(eventName)); }
void QelApplicationImp::KochavaAdViewEvent(const std::string& value) { ROUTE(KochavaAdViewEvent(value)); }
// The optional is handed on untouched, so absent parameters stay distinct from a present but empty
// set, a difference the Android text conversion relies on.
void QelApplicationImp::AnalyticsCustom(const std::string& eventName, const std::optional<AnalyticsParams>& parameters) { ROUTE(AnalyticsCustom(eventName, parameters)); }
void QelApplicationImp::AnalyticsCustom(const std::string& eventName, const std::string& key, const AnalyticsValue& value) { ROUTE(AnalyticsCustom(eventName, key, value)); }
void QelApplicationImp::AnalyticsCustom(const std::string& eventName) { ROUTE(AnalyticsCustom(eventName)); }
void QelApplicationImp::AnalyticsCustomSingleParam(const std::string& eventName, const AnalyticsValue& parameter) { ROUTE(AnalyticsCustomSingleParam(eventName, parameter)); }
// The stand-alone side logs the arguments and does not call the callback, so nothing a desktop run
// needs may depend on it.
void QelApplicationImp::InitBrisvelAdConfigWithGameAccountId(const std::string& gameAccountId, bool completeTask, int isPaid, QelAction callback) { ROUTE(InitBrisvelAdConfigWithGameAccountId(gameAccountId, completeTask, isPaid, std::move(callback))); }
QelStringMap QelApplicationImp::GetBrisvelAdConfigWithPlacementID(const std::string& placementID) { ROUTE(GetBrisvelAdConfigWithPlacementID(placementID)); }
void QelApplicationImp::RegisterLocalNotification() { ROUTE(RegisterLocalNotification()); }
void QelApplicationImp::AddLocalNotification(const std::string& notifiText, float waitSecond) { ROUTE(AddLocalNotification(notifiText, waitSecond)); }
void QelApplicationImp::ClearAllLocalNotifications() { ROUTE(ClearAllLocalNotifications()); }
// The return type needs its class name because it stands before the method's own scope begins;
// inside the header plain Channel is enough.
QelApplication::Channel QelApplicationImp::channel() { ROUTE(channel()); }
std::string QelApplicationImp::udid() { ROUTE(udid()); }
bool QelApplicationImp::FacebookHasAuthorized() { ROUTE(FacebookHasAuthorized()); }
std::string QelApplicationImp::FacebookUserId() { ROUTE(FacebookUserId()); }
// Stand-alone, the callback has already run with a failure by the time this returns; code that
// calls it has to cope with an answer inside the call.
void QelApplicationImp::FacebookLogin(QelLoginAction callback) { ROUTE(FacebookLogin(std::move(callback))); }
void QelApplicationImp::FacebookLogout() { ROUTE(FacebookLogout()); }void QelApplicationImp::UmengLevelStart(const std::string& level) { ROUTE(UmengLevelStart(level)); }
void QelApplicationImp::UmengLevelFail(const std::string& level) { ROUTE(UmengLevelFail(level)); }
void QelApplicationImp::UmengLevelFinish(const std::string& level) { ROUTE(UmengLevelFinish(level)); }
void QelApplicationImp::UmengSetUserLevel(int levelNo) { ROUTE(UmengSetUserLevel(levelNo)); }
void QelApplicationImp::ReYunTrackEvent(const std::string& eventName) { ROUTE(ReYunTrackEvent(eventName)); }
bool QelApplicationImp::leaderboardSupported() { ROUTE(leaderboardSupported()); }
// The Android class does not declare this operation, so the qualified call finds the version
// inherited from QelApplication.
void QelApplicationImp::LoginLeaderboard() { ROUTE(LoginLeaderboard()); }
void QelApplicationImp::ReportScoreToLeaderboard(long long score, const std::string& boardId) { ROUTE(ReportScoreToLeaderboard(score, boardId)); }
bool QelApplicationImp::ShowLeaderboard() { ROUTE(ShowLeaderboard()); }
bool QelApplicationImp::ShowAchievements() { ROUTE(ShowAchievements()); }
bool QelApplicationImp::ReportAchievement(long long score, const std::string& boardId) { ROUTE(ReportAchievement(score, boardId)); }
void QelApplicationImp::Login() { ROUTE(Login()); }
