/*
 * Sends the game's platform operations to two Java classes as static calls and turns the messages
 * that come back into the callbacks the game passed in. Each interstitial and rewarded kind has
 * one callback slot, filled before the native call and emptied before the callback runs. An
 * interstitial ends with the hide event. A rewarded video can end by its result, its hide, a
 * delayed finish or a silence timer; all of these lead to FinishIncentivized, which delivers the
 * answer once and cancels the rest.
 */
#include "platform/QelApplicationAndroidImp.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <nlohmann/json.hpp>

#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/services/PlayerPrefs.h"

using namespace engine;

REGISTER_COMPONENT(QelApplicationAndroidImp);

namespace {
using Args = std::vector<NativeArg>;

void Call(const char* javaClass, const char* method, Args args = {}) {
    QelNativeBridge::Current().CallStatic(javaClass, method, args);
}
bool CallBool(const char* javaClass, const char* method, Args args = {}) {
    return QelNativeBridge::Current().CallStaticBool(javaClass, method, args);
}
std::string CallString(const char* javaClass, const char* method, Args args = {}) {
    return QelNativeBridge::Current().CallStaticString(javaClass, method, args);
}

constexpr const char* kU = QelApplicationAndroidImp::kUBridge;
constexpr const char* kA = QelApplicationAndroidImp::kAppActivity;
constexpr float kDefaultRewardWait = 2.0f;

// A JSON value as the configuration map holds it: strings as they are, True/False, null empty.
std::string ValueText(const nlohmann::json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return v.get<bool>() ? "True" : "False";
    if (v.is_null()) return "";
    // Numbers, arrays and nested objects keep their JSON form, such as 3 or [1,2]. Strings must be
    // taken out above, because dump() would put them in quotes.
    return v.dump();
}
}  // namespace

QelApplicationAndroidImp::QelApplicationAndroidImp() {
    RegisterMethod("onShowIncentivizedAdCompleted", &QelApplicationAndroidImp::onShowIncentivizedAdCompleted);
    RegisterMethod("onIncentivizedAdSilent", &QelApplicationAndroidImp::onIncentivizedAdSilent);
    RegisterMethod("OnBrisvelAdConfigDelayCallback", &QelApplicationAndroidImp::OnBrisvelAdConfigDelayCallback);
}

void QelApplicationAndroidImp::Awake() {
    mJavaClassUBridge = kUBridge;
    mJavaClassAppActivity = kAppActivity;
    // A missing class is logged and start-up goes on. The calls below name their class through kU
    // and kA, so changing these two members does not redirect them.
    for (const std::string& javaClass : {mJavaClassUBridge, mJavaClassAppActivity})
        if (!QelNativeBridge::Current().OpenClass(javaClass)) Log::Error("Native class " + javaClass + " is missing");
    QelApplication::Awake();
}

// --- banner and interstitials ----------------------------------------------------------

// Subscribes the hide handler once, remembers the callback and asks the native layer to show.
void QelApplicationAndroidImp::ShowUntilHidden(void (QelApplicationAndroidImp::*onHide)(), QelAction& slot,
                                               const char* nativeMethod, const std::string& tag, QelAction completed) {
    // Removing first keeps a single subscription when a request comes while an earlier one still
    // waits; a second one would run the handler twice per hide. In that case the new callback
    // takes the slot and the earlier one is not called.
    Delegate<void()> handler(this, onHide);
    onDidHideAd -= handler;
    onDidHideAd += handler;
    slot = std::move(completed);
    // A rewarded video that fell silent may have switched this off; this advert must mute again.
    mMuteOnShow = true;
    // Comes last, so that handler and callback are in place whenever a message arrives.
    Call(kU, nativeMethod, {tag});
}

void QelApplicationAndroidImp::ShowBanner(bool isTop, const std::string& tag) {
    if (CanAdsByRemote && CanShowBannerRemote) Call(kU, "ShowBanner", {isTop, tag});
}
void QelApplicationAndroidImp::ShowBanner(bool isTop) { ShowBanner(isTop, "Banner"); }
void QelApplicationAndroidImp::ShowBannerNoRemote(bool isTop) {
    // Passes over the banner switch but still obeys the one for all adverts. The explicit
    // std::string matters: a bare literal is a pointer, which can convert to bool and so could be
    // taken for a flag.
    if (CanAdsByRemote) Call(kU, "ShowBanner", {isTop, std::string("Banner")});
}
// Not tied to the switches, so a banner already shown can still be removed after they go off.
void QelApplicationAndroidImp::HideBanner() { Call(kU, "HideBanner"); }

void QelApplicationAndroidImp::ShowInterstitialAd(QelAction completed) {
    ShowInterstitialAdForTag("Interstitial", std::move(completed));
}
void QelApplicationAndroidImp::ShowInterstitialAd() { ShowInterstitialAdForTag("Interstitial"); }

void QelApplicationAndroidImp::ShowInterstitialAdForTag(const std::string& tag, QelAction completed) {
    // With no advert ready the callback runs at once, inside this call, so the game goes on either
    // way. Callers must be ready for it before the method returns.
    if (IsInterstitialAdAvailableForTag(tag))
        ShowUntilHidden(&QelApplicationAndroidImp::onInterstitialAdDidHideAd, _lastCompleteInterstitialAdCallback,
                        "ShowInterstitialAdForTag", tag, std::move(completed));
    else if (completed)
        completed();
}
void QelApplicationAndroidImp::ShowInterstitialAdForTag(const std::string& tag) { ShowInterstitialAdForTag(tag, nullptr); }

bool QelApplicationAndroidImp::IsInterstitialAdAvailable() { return IsInterstitialAdAvailableForTag("Interstitial"); }
bool QelApplicationAndroidImp::IsInterstitialAdAvailableForTag(const std::string& tag) {
    return CanAdsByRemote && CallBool(kU, "IsInterstitialAdAvailableForTag", {tag});
}

void QelApplicationAndroidImp::onInterstitialAdDidHideAd() {
    onDidHideAd -= Delegate<void()>(this, &QelApplicationAndroidImp::onInterstitialAdDidHideAd);
    // The slot is emptied and the handler removed before the callback runs. A callback that shows
    // the next interstitial can then store its own without losing it afterwards.
    if (auto cb = std::exchange(_lastCompleteInterstitialAdCallback, nullptr)) cb();
}

void QelApplicationAndroidImp::ShowStaticInterstitialAd(QelAction completed) {
    ShowStaticInterstitialAdForTag("StaticInterstitial", std::move(completed));
}
void QelApplicationAndroidImp::ShowStaticInterstitialAd() { ShowStaticInterstitialAdForTag("StaticInterstitial"); }

void QelApplicationAndroidImp::ShowStaticInterstitialAdForTag(const std::string& tag, QelAction completed) {
    if (IsStaticInterstitialAdAvailableForTag(tag))
        ShowUntilHidden(&QelApplicationAndroidImp::onStaticInterstitialAdDidHideAd,
                        _lastCompleteStaticInterstitialAdCallback, "ShowStaticInterstitialAdForTag", tag,
                        std::move(completed));
    else if (completed)
        completed();
}
void QelApplicationAndroidImp::ShowStaticInterstitialAdForTag(const std::string& tag) {
    ShowStaticInterstitialAdForTag(tag, nullptr);
}

bool QelApplicationAndroidImp::IsStaticInterstitialAdAvailable() {
    return IsStaticInterstitialAdAvailableForTag("StaticInterstitial");
}
bool QelApplicationAndroidImp::IsStaticInterstitialAdAvailableForTag(const std::string& tag) {
    return CanAdsByRemote && CallBool(kU, "IsStaticInterstitialAdAvailableForTag", {tag});
}

// The hide event carries no tag, so one hide reaches the handlers of every kind of advert that is
// waiting.
void QelApplicationAndroidImp::onStaticInterstitialAdDidHideAd() {
    onDidHideAd -= Delegate<void()>(this, &QelApplicationAndroidImp::onStaticInterstitialAdDidHideAd);
    if (auto cb = std::exchange(_lastCompleteStaticInterstitialAdCallback, nullptr)) cb();
}

// --- rewarded video --------------------------------------------------------------------

void QelApplicationAndroidImp::ShowIncentivizedAd(QelBoolAction completed, float maxWaitingtimeForRewards) {
    ShowIncentivizedAdForTag("", std::move(completed), maxWaitingtimeForRewards);
}
void QelApplicationAndroidImp::ShowIncentivizedAd(QelBoolAction completed) {
    ShowIncentivizedAdForTag("", std::move(completed), kDefaultRewardWait);
}
void QelApplicationAndroidImp::ShowIncentivizedAdForTag(const std::string& tag, QelBoolAction completed) {
    ShowIncentivizedAdForTag(tag, std::move(completed), kDefaultRewardWait);
}

// With a wait of 2 s and a longer silence time, result then hide finishes at the hide, hide then
// result at the result, and hide alone 2 s later. A missing hide, or no message at all, ends by
// the silence timer. Availability is not checked here, so a request the native layer ignores also
// ends that way.
void QelApplicationAndroidImp::ShowIncentivizedAdForTag(const std::string& tag, QelBoolAction completed,
                                                        float maxWaitingtimeForRewards) {
    // A new request replaces an unfinished one; the earlier callback is never called.
    _lastCompleteIncentivizedADCallback = std::move(completed);
    _DelayCompleted = maxWaitingtimeForRewards;
    mRewardEarned = false;
    mMuteOnShow = true;
    SubscribeIncentivizedHandlers(false);
    SubscribeIncentivizedHandlers(true);
    // A finish still scheduled for the previous request would end this one too early.
    CancelInvoke("onShowIncentivizedAdCompleted");
    onIncentivizedAdReported();
    Call(kU, "ShowIncentivizedAdForTag", {tag});
}

bool QelApplicationAndroidImp::IsIncentivizedAdAvailable() { return IsIncentivizedAdAvailableForTag(""); }
bool QelApplicationAndroidImp::IsIncentivizedAdAvailableForTag(const std::string& tag) {
    return CanAdsByRemote && CallBool(kU, "IsIncentivizedAdAvailableForTag", {tag});
}

void QelApplicationAndroidImp::SubscribeIncentivizedHandlers(bool subscribe) {
    // Built the same way for adding and removing, so that a removal matches what was added.
    // Success and failure share one handler, which reads the flag.
    Delegate<void()> hide(this, &QelApplicationAndroidImp::onIncentivizedAdDidHideAd);
    Delegate<void()> result(this, &QelApplicationAndroidImp::onIncentivizedAdDidCompleted);
    Delegate<void()> shown(this, &QelApplicationAndroidImp::onIncentivizedAdReported);
    if (subscribe) {
        onDidHideAd += hide;
        onDidCompleteAdRewards += result;
        onDidCompleteAdRewardsFailed += result;
        onDidShowAd += shown;
    } else {
        onDidHideAd -= hide;
        onDidCompleteAdRewards -= result;
        onDidCompleteAdRewardsFailed -= result;
        onDidShowAd -= shown;
    }
}

void QelApplicationAndroidImp::onIncentivizedAdDidCompleted() {
    mRewardEarned = HasGettedADRewards();
    onIncentivizedAdReported();
    // A pending finish means the hide came first and only the result was missing, so the rest of
    // the wait is skipped. Hidden at 30 s with a wait of 2 s and a result at 30.5 s, the request
    // ends at 30.5 s instead of 32 s.
    if (IsInvoking("onShowIncentivizedAdCompleted")) onShowIncentivizedAdCompleted();
    else _DelayCompleted = 0;  // the coming hide finishes at once
}

void QelApplicationAndroidImp::onIncentivizedAdDidHideAd() {
    onIncentivizedAdReported();
    // Hidden with no result so far: the result gets this long to follow. A wait of zero or less,
    // asked for by the caller or set by an early result, finishes now.
    if (_DelayCompleted > 0) {
        // A second hide keeps the finish the first one scheduled.
        if (!IsInvoking("onShowIncentivizedAdCompleted")) Invoke("onShowIncentivizedAdCompleted", _DelayCompleted);
    } else {
        onShowIncentivizedAdCompleted();
    }
}

void QelApplicationAndroidImp::onShowIncentivizedAdCompleted() { FinishIncentivized(HasGettedADRewards()); }

// Every message of the waiting request starts its silence time again. It runs on real time:
// a game slowed or stopped (time scale 0) must not stay muted for longer, or for good.
void QelApplicationAndroidImp::onIncentivizedAdReported() {
    StopRoutine(mSilenceTimer);
    mSilenceTimer = StartRoutine(SilenceTimer());
}

Routine QelApplicationAndroidImp::SilenceTimer() {
    co_await WaitForSecondsRealtime(kRewardSilenceSeconds);
    // The id is cleared first because the finish below stops the stored routine, and that would be
    // the one still running this code.
    mSilenceTimer = 0;
    onIncentivizedAdSilent();
}

// The native layer went quiet (no hide, or nothing at all): the game must not stay muted and
// waiting. The request ends, paid only when its earned result had come.
void QelApplicationAndroidImp::onIncentivizedAdSilent() {
    Log::Warning(Str("Rewarded video: no report for ", kRewardSilenceSeconds, " s; ended ",
                     mRewardEarned ? "as watched" : "as not watched"));
    // The switch is settled before the finish, since the callback may start another advert that
    // turns it on again.
    mMuteOnShow = false;
    SetMasterVolume(1);
    // Uses the request's own result, not the shared flag: after a paid advert and a new request
    // without messages, the flag is still true while mRewardEarned is false, so nothing is paid.
    FinishIncentivized(mRewardEarned);
}

// Delivers the request's result once: every other pending finish of it is cancelled.
void QelApplicationAndroidImp::FinishIncentivized(bool result) {
    // Everything is undone before the callback, so the callback can ask for the next video. A
    // later call finds the slot empty and delivers nothing.
    SubscribeIncentivizedHandlers(false);
    CancelInvoke("onShowIncentivizedAdCompleted");
    StopRoutine(mSilenceTimer);
    mSilenceTimer = 0;
    if (auto cb = std::exchange(_lastCompleteIncentivizedADCallback, nullptr)) cb(result);
}

// --- other operations --------------------------------------------------------------------

void QelApplicationAndroidImp::SendEmail(const std::string& subject, const std::string& recipients,
                                         const std::string& emailBody) {
    Call(kU, "SendEmail", {subject, recipients, emailBody});
}
void QelApplicationAndroidImp::QuitApp() { Call(kU, "QuitApp"); }
void QelApplicationAndroidImp::RateByUrl() { Call(kU, "RateByUrl"); }
void QelApplicationAndroidImp::RateInGame() { Log::Info("未提供内评价"); }

void QelApplicationAndroidImp::TapticImpact(TapticImpactType type) {
    // Vibration counts as on until the setting is stored as 0. The strength goes over as the
    // enum's number: 0 light, 1 medium, 2 heavy.
    if (PlayerPrefs::GetInt("is_vibrate_on", 1) != 0) Call(kU, "TapticImpact", {static_cast<int>(type)});
}

void QelApplicationAndroidImp::Share(const std::string&, const std::string& imagePath) { Call(kU, "Share", {imagePath}); }
void QelApplicationAndroidImp::FBShareText(const std::string& text, const std::string& hashTag, QelStringAction cb) {
    // Text and picture shares use the same slot, so the result message goes to the latest request.
    mShareCallback = std::move(cb);
    Call(kU, "FBShareText", {text, hashTag});
}
void QelApplicationAndroidImp::FBShareImage(const std::string& hashTag, const std::string& imagePath, QelStringAction cb) {
    mShareCallback = std::move(cb);
    Call(kU, "FBShareImage", {hashTag, imagePath});
}

NativeArg QelApplicationAndroidImp::AnalyticsParamText(const std::optional<AnalyticsParams>& parameters) {
    // Null stands for no parameters, an empty string for an empty set. Entries join as key,value
    // pairs: level = 3 followed by mode = hard gives "level,3,mode,hard".
    if (!parameters) return std::monostate{};
    std::string text;
    for (const auto& [key, value] : *parameters) text += key + "," + ToInvariantText(value) + ",";
    if (!text.empty()) text.pop_back();
    return text;
}

void QelApplicationAndroidImp::AnalyticsCustom(const std::string& eventName, const std::optional<AnalyticsParams>& parameters) {
    Call(kU, "AnalyticsCustom", {eventName, AnalyticsParamText(parameters)});
}
void QelApplicationAndroidImp::AnalyticsCustom(const std::string& eventName, const std::string& key, const AnalyticsValue& value) {
    AnalyticsCustom(eventName, AnalyticsParams{{key, value}});
}
void QelApplicationAndroidImp::AnalyticsCustom(const std::string& eventName) { AnalyticsCustom(eventName, std::nullopt); }
void QelApplicationAndroidImp::AnalyticsCustomSingleParam(const std::string& eventName, const AnalyticsValue& parameter) {
    Call(kU, "AnalyticsCustomSingleParam", {eventName, ToInvariantText(parameter)});
}

void QelApplicationAndroidImp::UmengLevelStart(const std::string& level) { Call(kU, "UmengLevelStart", {level}); }
void QelApplicationAndroidImp::UmengLevelFail(const std::string& level) { Call(kU, "UmengLevelFail", {level}); }
void QelApplicationAndroidImp::UmengLevelFinish(const std::string& level) { Call(kU, "UmengLevelFinish", {level}); }
void QelApplicationAndroidImp::UmengSetUserLevel(int levelNo) { Call(kU, "UmengSetUserLevel", {levelNo}); }
void QelApplicationAndroidImp::ReYunTrackEvent(const std::string& eventName) { Call(kU, "ReYunTrackEvent", {eventName}); }

void QelApplicationAndroidImp::InitBrisvelAdConfigWithGameAccountId(const std::string& gameAccountId, bool completeTask,
                                                                   int isPaid, QelAction callback) {
    // On other channels the callback is neither stored nor called, so callers must not wait for it
    // there.
    if (channel() != Channel::android_brisvel) return;
    Call(kA, "InitBrisvelAdConfigWithGameAccountId",
         {gameAccountId, completeTask, isPaid, std::string(), std::string(), -1});
    _onBrisvelAdConfigDelayCallback = std::move(callback);
    // The callback runs one second after the latest call, by timer and not by an answer from Java.
    // A repeated call restarts that second and replaces the callback.
    CancelInvoke("OnBrisvelAdConfigDelayCallback");
    Invoke("OnBrisvelAdConfigDelayCallback", 1.0f);
}

void QelApplicationAndroidImp::OnBrisvelAdConfigDelayCallback() {
    if (_onBrisvelAdConfigDelayCallback) _onBrisvelAdConfigDelayCallback();
}

namespace {

// Whether an object repeats one of its own keys (the parsed value keeps only the last). Read as
// events, so a wide answer costs no more than its length.
bool RepeatsATopKey(const std::string& text) {
    // Depth counts arrays and objects alike, and start_object raises it before the keys arrive, so
    // depth 1 means the outermost object. {"a":1,"a":2} repeats a key; {"a":1,"b":{"a":2}} does
    // not, because the second a sits at depth 2.
    struct Keys : nlohmann::json_sax<nlohmann::json> {
        int depth = 0;
        bool repeated = false;
        std::set<std::string> seen;
        bool null() override { return true; }
        bool boolean(bool) override { return true; }
        bool number_integer(number_integer_t) override { return true; }
        bool number_unsigned(number_unsigned_t) override { return true; }
        bool number_float(number_float_t, const string_t&) override { return true; }
        bool string(string_t&) override { return true; }
        bool binary(binary_t&) override { return true; }
        bool start_object(std::size_t) override { return ++depth, true; }
        bool end_object() override { return --depth, true; }
        bool start_array(std::size_t) override { return ++depth, true; }
        bool end_array() override { return --depth, true; }
        bool key(string_t& key) override {
            if (depth == 1 && !seen.insert(key).second) repeated = true;
            return !repeated;
        }
        bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
    } keys;
    // The return value is of no use here, as it is false for a repeat as well as for a parse
    // error.
    nlohmann::json::sax_parse(text, &keys);
    return keys.repeated;
}

}  // namespace

// An empty map stands for every failure as well as for an empty object, so callers must cope with
// missing keys.
QelStringMap QelApplicationAndroidImp::GetBrisvelAdConfigWithPlacementID(const std::string& placementID) {
    QelStringMap config;
    if (channel() != Channel::android_brisvel) return config;
    std::string answer = CallString(kA, "GetBrisvelAdConfigWithPlacementID", {placementID});
    if (answer.empty()) return config;
    // A key given twice makes the whole answer unusable, like text that does not parse.
    std::string why;
    auto doc = ParseJson(answer, why);
    // The second reading runs only when the text has parsed as an object. It is needed because doc
    // has already merged repeated keys.
    const bool repeated = doc && doc->is_object() && RepeatsATopKey(answer);
    if (!doc || !doc->is_object() || repeated) {
        Log::Warning("Ad config of " + placementID +
                     (repeated ? " repeats a key" : !doc ? " is " + why : std::string(" is not a JSON object")) +
                     "; using none");
        return config;
    }
    for (auto it = doc->begin(); it != doc->end(); ++it) config[it.key()] = ValueText(*it);
    return config;
}

bool QelApplicationAndroidImp::leaderboardSupported() { return CallBool(kU, "IsLeaderboardSupported"); }
void QelApplicationAndroidImp::ReportScoreToLeaderboard(long long score, const std::string& boardId) {
    Call(kU, "ReportScoreToLeaderboard", {score, boardId});
}
bool QelApplicationAndroidImp::ShowLeaderboard() {
    Call(kU, "ShowLeaderboard");
    // Tells whether leaderboards are supported, not whether the board opened; the show call goes
    // out in either case.
    return leaderboardSupported();
}
bool QelApplicationAndroidImp::ShowAchievements() {
    Call(kU, "ShowAchievement");
    return leaderboardSupported();
}
bool QelApplicationAndroidImp::ReportAchievement(long long score, const std::string& boardId) {
    Call(kU, "ReportAchievement", {score, boardId});
    return leaderboardSupported();
}

// Java is asked on every call and case is ignored, so "Android_Brisvel" matches android_brisvel.
// An empty or unknown name falls back to android_googleplay with a warning.
QelApplication::Channel QelApplicationAndroidImp::channel() {
    static const std::pair<const char*, Channel> kNames[] = {
        {"ios_appstore", Channel::ios_appstore},
        {"ios_brisvel", Channel::ios_brisvel},
        {"android_googleplay", Channel::android_googleplay},
        {"android_nuvago", Channel::android_nuvago},
        {"android_brisvel", Channel::android_brisvel},
    };
    std::string name = CallString(kU, "GetChannel");
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const auto& [n, c] : kNames)
        if (name == n) return c;
    Log::Warning("Channel '" + name + "' is unknown; using android_googleplay");
    return Channel::android_googleplay;
}

std::string QelApplicationAndroidImp::udid() { return CallString(kU, "GetUDID"); }
void QelApplicationAndroidImp::Login() { Call(kU, "Login"); }

// The social account is not offered on Android: each operation says so and answers "no".
bool QelApplicationAndroidImp::FacebookHasAuthorized() {
    Log::Warning("FacebookHasAuthorized: no social account on this platform");
    return false;
}
std::string QelApplicationAndroidImp::FacebookUserId() {
    Log::Warning("FacebookUserId: no social account on this platform");
    return "";
}
void QelApplicationAndroidImp::FacebookLogin(QelLoginAction callback) {
    Log::Warning("FacebookLogin: no social account on this platform");
    // Answered at once, so the caller is not left waiting; the onFacebookLogin event is not
    // raised.
    if (callback) callback(false, "");
}
void QelApplicationAndroidImp::FacebookLogout() { Log::Warning("FacebookLogout: no social account on this platform"); }
