/*
 * Answers the platform operations without a native layer: most calls write a log line, and those
 * that take a completion usually run it before they return. Whether an advert is available is
 * decided by a replaceable coin, or for rewarded videos by the GOLDSHOT_VIDEO setting. In late
 * mode a show call only queues its completion, and Update, which has to be called each frame,
 * reports it once its time has come. The coin and the queue are statics shared by all instances,
 * so they outlast any single object or scene.
 */
#include "platform/QelApplicationStandaloneImp.h"

#include <charconv>
#include <cstdlib>
#include <random>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/services/AnalyticsText.h"
#include "framework/ZebTools.h"

using namespace engine;

REGISTER_COMPONENT(QelApplicationStandaloneImp);

namespace {
// Drawn from the game's one random source, so that a seeded scripted run repeats.
std::function<bool()>& Coin() {
    // Zero or one with equal chance, and true for zero. Each toss takes a draw from the shared
    // source, so an added or removed availability query shifts every later random result of a
    // seeded run. The function is returned by reference so that SetCoin can replace it.
    static std::function<bool()> coin = [] { return std::uniform_int_distribution<int>(0, 1)(ZebTools::RandomSource()) == 0; };
    return coin;
}

// Late videos waiting to report, in order of their due time (unscaled game time).
struct LateVideo {
    // An absolute moment, not a remaining delay, so nothing has to be counted down: shown at 100
    // with a delay of 3, it is due at 103.
    float due;
    QelBoolAction completed;
};
std::vector<LateVideo>& LateVideos() {
    // Not tied to an object or a scene: a video queued before a scene is reloaded still reports
    // afterwards, and its completion must be able to stand that.
    static std::vector<LateVideo> late;
    return late;
}

std::string FloatText(float v) {
    // to_chars writes the shortest text that reads back as the same float, with a point in every
    // locale and no closing null, hence the string built from two pointers. 0.5 becomes "0.5".
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : "0";
}
}  // namespace

void QelApplicationStandaloneImp::SetCoin(std::function<bool()> coin) {
    // An empty function is ignored and the present coin stays, because calling an empty
    // std::function throws at the next availability query.
    if (coin) Coin() = std::move(coin);
}

// Reads the environment anew on each call, so a test can change the variable between two videos.
// Whatever the text does not settle keeps the default of VideoSetting.
QelApplicationStandaloneImp::VideoSetting QelApplicationStandaloneImp::ReadVideoSetting() {
    VideoSetting setting;
    const char* text = std::getenv("GOLDSHOT_VIDEO");
    // Unset and set to nothing count the same: defaults, without a warning.
    if (!text || !*text) return setting;
    const std::string value = text;
    // Without a colon find gives npos and substr takes the whole text; "late:2.5" gives "late".
    // The comparison is exact, so "Late" is an unknown mode.
    const std::string mode = value.substr(0, value.find(':'));
    if (mode == "coin") setting.mode = VideoMode::Coin;
    else if (mode == "always") setting.mode = VideoMode::Always;
    else if (mode == "never") setting.mode = VideoMode::Never;
    else if (mode == "late") setting.mode = VideoMode::Late;
    else {
        Log::Warning("GOLDSHOT_VIDEO \"" + value + "\" is not coin, always, never or late[:SECONDS]; a coin it is");
        return setting;
    }
    // The value is longer than the mode only when there was a colon. For "late:2.5" the sizes are
    // 8 and 4, and the text from position 5 is "2.5". A bare "late:" leaves an empty text, which
    // fails to parse and ends in the warning.
    if (setting.mode == VideoMode::Late && mode.size() < value.size()) {
        const std::string seconds = value.substr(mode.size() + 1);
        float delay = 0;
        auto [end, ec] = std::from_chars(seconds.data(), seconds.data() + seconds.size(), delay);
        // The number has to use up the whole text, so "5s" is refused. from_chars also accepts
        // "nan" and "inf", and the two range tests keep both out, along with negative values and
        // anything from a full day, 86400 s, upwards.
        if (ec == std::errc() && end == seconds.data() + seconds.size() && delay >= 0 && delay < 86400) setting.lateSeconds = delay;
        else Log::Warning("GOLDSHOT_VIDEO: \"" + seconds + "\" is no number of seconds; a late video reports after " +
                          FloatText(setting.lateSeconds) + " s");
    }
    return setting;
}

void QelApplicationStandaloneImp::Update() {
    // Comes before the key test, which leaves the method on every frame without an F5 press; after
    // it, late videos would report only on a reload.
    ReportLateVideos();
    if (!Input::GetKeyDown(KeyCode::F5)) return;
    // Loading the active scene by its own name starts it again; with no active scene the key does
    // nothing.
    if (Scene* active = SceneManager::GetActiveScene()) SceneManager::LoadScene(active->name());
}

void QelApplicationStandaloneImp::ShowBanner(bool, const std::string&) { Log::Info("ShowBanner"); }
// The short forms supply a fixed tag and end in the two-argument form, so every banner call leaves
// one log line.
void QelApplicationStandaloneImp::ShowBanner(bool isTop) { ShowBanner(isTop, "banner"); }
void QelApplicationStandaloneImp::ShowBannerNoRemote(bool isTop) { ShowBanner(isTop, "banner"); }
void QelApplicationStandaloneImp::HideBanner() { Log::Info("HideBanner"); }

void QelApplicationStandaloneImp::ShowInterstitialAd(QelAction completed) {
    // Runs inside the show call and before the log line, so anything the completion logs appears
    // first. The caller must have its own state in order before it calls.
    if (completed) completed();
    Log::Info("ShowInterstitialAd");
}
void QelApplicationStandaloneImp::ShowInterstitialAd() {
    // Only this form asks for availability, and so it may do nothing. The form with a completion
    // shows without asking; the null completion is what its test is for.
    if (IsInterstitialAdAvailable()) ShowInterstitialAd(nullptr);
}
void QelApplicationStandaloneImp::ShowInterstitialAdForTag(const std::string& tag, QelAction completed) {
    if (completed) completed();
    Log::Info("ShowInterstitialAd:" + tag);
}
void QelApplicationStandaloneImp::ShowInterstitialAdForTag(const std::string& tag) {
    // The answer comes from the same coin whatever the tag is; the tag only shows up in the log.
    if (IsInterstitialAdAvailableForTag(tag)) ShowInterstitialAdForTag(tag, nullptr);
}
// A new toss for each call, not a remembered state.
bool QelApplicationStandaloneImp::IsInterstitialAdAvailable() { return Coin()(); }
bool QelApplicationStandaloneImp::IsInterstitialAdAvailableForTag(const std::string&) { return Coin()(); }

void QelApplicationStandaloneImp::ShowStaticInterstitialAd(QelAction completed) {
    if (completed) completed();
    Log::Info("ShowStaticInterstitialAd");
}
void QelApplicationStandaloneImp::ShowStaticInterstitialAd() {
    if (IsStaticInterstitialAdAvailable()) ShowStaticInterstitialAd(nullptr);
}
void QelApplicationStandaloneImp::ShowStaticInterstitialAdForTag(const std::string& tag, QelAction completed) {
    if (completed) completed();
    Log::Info("ShowStaticInterstitialAd:" + tag);
}
void QelApplicationStandaloneImp::ShowStaticInterstitialAdForTag(const std::string& tag) {
    if (IsStaticInterstitialAdAvailableForTag(tag)) ShowStaticInterstitialAdForTag(tag, nullptr);
}
bool QelApplicationStandaloneImp::IsStaticInterstitialAdAvailable() { return Coin()(); }
bool QelApplicationStandaloneImp::IsStaticInterstitialAdAvailableForTag(const std::string&) { return Coin()(); }

// A desktop rewarded video always pays: at once, inside the show call, or (GOLDSHOT_VIDEO=late)
// after the setting's delay, from the frame step.
void QelApplicationStandaloneImp::ShowIncentivizedAd(QelBoolAction completed, float) {
    // Read once, so the mode and the delay of one show come from the same text.
    const VideoSetting setting = ReadVideoSetting();
    if (setting.mode == VideoMode::Late) {
        // A show without a completion is not queued, as there would be nobody to tell. Unscaled
        // time keeps the delay running while the game is paused by its time scale.
        if (completed) LateVideos().push_back({Time::unscaledTime() + setting.lateSeconds, std::move(completed)});
    } else if (completed) {
        completed(true);
    }
    Log::Info("ShowIncentivizedAd");
}

void QelApplicationStandaloneImp::ReportLateVideos() {
    std::vector<LateVideo>& late = LateVideos();
    if (late.empty()) return;
    // Taken once, so every entry is measured against the same moment.
    const float now = Time::unscaledTime();
    // A report may show another video: take the due ones out first.
    std::vector<QelBoolAction> due;
    // Goes through the whole list, since entries are added in the order of showing and the delay
    // may have changed in between: shown at 0 with 10 s is due at 10, shown at 5 with 2 s is due
    // at 7 and has to overtake it.
    for (auto it = late.begin(); it != late.end();) {
        // An entry due exactly now is reported in this frame.
        if (it->due > now) {
            ++it;
            continue;
        }
        due.push_back(std::move(it->completed));
        // erase gives the iterator of the following element, so the loop must not step forward as
        // well or it would skip one.
        it = late.erase(it);
    }
    // Uses the local list, so a completion that queues a new video cannot invalidate this loop.
    // The new one waits for a later Update, even with a delay of 0.
    for (QelBoolAction& completed : due) {
        Log::Info("ShowIncentivizedAd: the video reports late");
        completed(true);
    }
}

bool QelApplicationStandaloneImp::VideoAvailable() {
    // Only coin mode goes on to the toss; the other modes leave the random source untouched, so
    // they do not disturb the sequence of a seeded run.
    switch (ReadVideoSetting().mode) {
        case VideoMode::Always:
        case VideoMode::Late: return true;
        case VideoMode::Never: return false;
        case VideoMode::Coin: break;
    }
    return Coin()();
}
// The 0 has no effect, because the form it goes to ignores the waiting time. The tagged forms end
// there too, and drop their tag.
void QelApplicationStandaloneImp::ShowIncentivizedAd(QelBoolAction completed) { ShowIncentivizedAd(std::move(completed), 0); }
void QelApplicationStandaloneImp::ShowIncentivizedAdForTag(const std::string&, QelBoolAction completed, float) {
    ShowIncentivizedAd(std::move(completed), 0);
}
void QelApplicationStandaloneImp::ShowIncentivizedAdForTag(const std::string&, QelBoolAction completed) {
    ShowIncentivizedAd(std::move(completed), 0);
}
bool QelApplicationStandaloneImp::IsIncentivizedAdAvailable() { return VideoAvailable(); }
bool QelApplicationStandaloneImp::IsIncentivizedAdAvailableForTag(const std::string&) { return VideoAvailable(); }

void QelApplicationStandaloneImp::SendEmail(const std::string& subject, const std::string& recipients,
                                            const std::string& emailBody) {
    Log::Info("SendEmail: subject:" + subject + "  recipients:" + recipients + " emailBody:" + emailBody);
}
// Only logs: the process keeps running, so code after a quit request is still executed on a
// desktop.
void QelApplicationStandaloneImp::QuitApp() { Log::Info("QuitApp"); }
// Joined without a stream: every shot vibrates.
void QelApplicationStandaloneImp::TapticImpact(TapticImpactType type) {
    std::string line("vibire:");
    Log::Info(line.append(TapticName(type)));
}

void QelApplicationStandaloneImp::Share(const std::string& text, const std::string& imagePath) {
    Log::Info(text + " -  " + imagePath);
}
void QelApplicationStandaloneImp::FBShareText(const std::string& text, const std::string& hashTag, QelStringAction cb) {
    Log::Info("FBShareText: " + hashTag + " -  " + text);
    // Answers inside the call, after the log line, and always with the same text, so a desktop run
    // does not reach a caller's handling of other replies.
    if (cb) cb("1");
}
void QelApplicationStandaloneImp::FBShareImage(const std::string& hashTag, const std::string& imagePath, QelStringAction cb) {
    Log::Info("FBShareImage: " + hashTag + " -  " + imagePath);
    if (cb) cb("1");
}

void QelApplicationStandaloneImp::KochavaCustomEvent(const std::string& eventName, const QelStringMap&) {
    // Both longer forms pass on the name alone, so their parameters do not appear in the log.
    KochavaCustomEvent(eventName);
}
void QelApplicationStandaloneImp::KochavaCustomEvent(const std::string& eventName, const std::string&, const std::string&) {
    KochavaCustomEvent(eventName);
}
void QelApplicationStandaloneImp::KochavaCustomEvent(const std::string& eventName) {
    Log::Info("KochavaCustomEvent:" + eventName);
}
void QelApplicationStandaloneImp::KochavaAdViewEvent(const std::string& value) { Log::Info("KochavaAdViewEvent:" + value); }

// Each line is made in kept room (Log::KeptLine).
namespace {
std::string& AnalyticsLine(const std::string& eventName) {
    // One string per thread, made at that thread's first call and reused, so threads cannot write
    // into each other's line. The returned reference is to that string, and the next call on the
    // same thread overwrites it: finish and log one line before starting another.
    thread_local std::string line = Log::KeptLine();
    return line.assign("通用统计:").append(eventName);
}
}  // namespace
void QelApplicationStandaloneImp::AnalyticsCustom(const std::string& eventName, const std::optional<AnalyticsParams>& parameters) {
    // append returns the kept string itself, so binding it to a reference avoids a copy and the
    // later additions go into the same room.
    std::string& line = AnalyticsLine(eventName).append(" : ");
    // Absent parameters leave the line ending after the colon.
    if (parameters) AppendParamsText(line, *parameters);
    Log::Info(line);
}
void QelApplicationStandaloneImp::AnalyticsCustom(const std::string& eventName, const std::string& key,
                                                  const AnalyticsValue& value) {
    std::string& line = AnalyticsLine(eventName).append(" key:").append(key).append(" value:");
    AppendInvariantText(line, value);
    Log::Info(line);
}
void QelApplicationStandaloneImp::AnalyticsCustom(const std::string& eventName) { Log::Info(AnalyticsLine(eventName)); }
// Logs the name only; the parameter is ignored, so the line looks the same as for an event without
// one.
void QelApplicationStandaloneImp::AnalyticsCustomSingleParam(const std::string& eventName, const AnalyticsValue&) {
    Log::Info(AnalyticsLine(eventName));
}

void QelApplicationStandaloneImp::InitBrisvelAdConfigWithGameAccountId(const std::string& gameAccountId, bool completeTask,
                                                                      int isPaid, QelAction) {
    // Logs the request and leaves the callback alone; it is neither stored nor called.
    Log::Info(Str("InitBrisvelAdConfigWithGameAccountId:  gameAccountId:", gameAccountId,
                  "  completeTask:", completeTask ? "True" : "False", "  isPaid:", isPaid, " "));
}

void QelApplicationStandaloneImp::RegisterLocalNotification() { Log::Info("RegisterLocalNotification"); }
void QelApplicationStandaloneImp::AddLocalNotification(const std::string& notifiText, float waitSecond) {
    // The wait arrives in seconds and is shown in hours: 5400 gives "1.5h". Nothing is scheduled.
    Log::Info("AddLocalNotification:" + notifiText + "  wait:" + FloatText(waitSecond / 3600.0f) + "h");
}
void QelApplicationStandaloneImp::ClearAllLocalNotifications() { Log::Info("ClearAllLocalNotifications"); }

void QelApplicationStandaloneImp::FacebookLogin(QelLoginAction callback) {
    // Login is refused at once, inside the call, so a desktop run takes the caller's path for a
    // failed login.
    if (callback) callback(false, "none");
}
