/*
 * Carries the platform-neutral half of the platform layer: it receives the native layer's messages
 * by name, turns them into state and events, and reduces the convenience forms of sharing and
 * analytics to the virtual forms a platform implements. The advert handlers share one reward flag
 * and the global volume: a show message clears the flag and may mute, a result message sets the
 * flag, a hide message brings the sound back. State is updated before the event is raised, because
 * subscribers read the flag from inside it.
 */
#include "platform/QelApplication.h"

#include <random>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/services/LocalClock.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/services/RemoteSettings.h"
#include "engine/services/Social.h"
#include "framework/Sound2D.h"

using namespace engine;

namespace {
// One generator lives for the whole run, seeded at first use. It is returned by reference so that
// every draw advances the same state; a copy would repeat its numbers.
std::mt19937& Rng() {
    static std::mt19937 rng{std::random_device{}()};
    return rng;
}
}  // namespace

QelApplication::QelApplication() {
    RegisterMethod("callback_bannerWasClicked", &QelApplication::callback_bannerWasClicked);
    RegisterMethod("callback_didCompleteAdWithTag", &QelApplication::callback_didCompleteAdWithTag);
    RegisterMethod("callback_didFailToCompleteAdWithTag", &QelApplication::callback_didFailToCompleteAdWithTag);
    RegisterMethod("callback_didShowAdWithTag", &QelApplication::callback_didShowAdWithTag);
    RegisterMethod("callback_didHideAdWithTag", &QelApplication::callback_didHideAdWithTag);
    RegisterMethod("callback_didClickAdWithTag", &QelApplication::callback_didClickAdWithTag);
    RegisterMethod("callback_fbShareResult", &QelApplication::callback_fbShareResult);
    RegisterMethod("callback_registerNotificationResult", &QelApplication::callback_registerNotificationResult);
    RegisterMethod("callback_registerNotification_launch", &QelApplication::callback_registerNotification_launch);
    RegisterMethod("callback_completeFacebookLogin", &QelApplication::callback_completeFacebookLogin);
    RegisterMethod("callback_failedFacebookLogin", &QelApplication::callback_failedFacebookLogin);
}

void QelApplication::Awake() {
    gameObject().name = kObjectName;
    gameObject().AddComponent<Sound2D>();
    gameObject().AddComponent<Sound3D>();
    InitRemoteSetting();
    DontDestroyOnLoad(&gameObject());
}

// Copies the remote values into plain fields, so a setting that changes later shows up after
// another call. The fallbacks equal the fields' initial values.
void QelApplication::InitRemoteSetting() {
    CanShowBannerRemote = RemoteSettings::GetBool("EnableBanner", false);
    CanAdsByRemote = RemoteSettings::GetBool("CanAdsByRemote", true);
}

// --- leaderboards and login through the social service -------------------------------------

void QelApplication::ReportScoreToLeaderboard(long long score, const std::string& boardId) {
    if (leaderboardSupported() && Social::localUser().authenticated) Social::ReportScore(score, boardId);
}

// True means the request went to the social service, not that the player saw the board. Without
// support or a signed-in player nothing is asked.
bool QelApplication::ShowLeaderboard() {
    if (!leaderboardSupported() || !Social::localUser().authenticated) return false;
    Social::ShowLeaderboardUI();
    return true;
}

bool QelApplication::ShowAchievements() {
    if (!leaderboardSupported() || !Social::localUser().authenticated) return false;
    Social::ShowAchievementsUI();
    return true;
}

bool QelApplication::ReportAchievement(long long score, const std::string& boardId) {
    if (!leaderboardSupported() || !Social::localUser().authenticated) return false;
    Social::ReportProgress(boardId, static_cast<double>(score));
    return true;
}

void QelApplication::Login() { Social::Authenticate(); }

// --- picture shares ----------------------------------------------------------------------

std::filesystem::path QelApplication::ShareImagePath() { return Application::persistentDataPath() / "temp_share_image.png"; }

void QelApplication::Share(const std::string& imagePath) { Share("", imagePath); }
void QelApplication::Share(const Texture2D& image) { Share("", image); }

void QelApplication::Share(const std::string& text, const Texture2D& image) {
    image.SavePNG(ShareImagePath());
    Share(text, ShareImagePath().string());
}

void QelApplication::FBShareImage(const std::string& hashTag, const Texture2D& image, QelStringAction shareCallback) {
    image.SavePNG(ShareImagePath());
    FBShareImage(hashTag, ShareImagePath().string(), std::move(shareCallback));
}

// --- analytics ---------------------------------------------------------------------------

void QelApplication::EngineAnalyticsCustom(const std::string& eventName, const std::optional<AnalyticsParams>& parameters) {
    Analytics::CustomEvent(eventName, parameters);
    AnalyticsCustom(eventName, parameters);
}

void QelApplication::EngineAnalyticsCustom(const std::string& eventName, const std::string& key, const AnalyticsValue& value) {
    // A single pair becomes a one-entry set; the form without parameters passes nullopt, which a
    // platform can tell apart from an empty set.
    EngineAnalyticsCustom(eventName, AnalyticsParams{{key, value}});
}

void QelApplication::EngineAnalyticsCustom(const std::string& eventName) { EngineAnalyticsCustom(eventName, std::nullopt); }

void QelApplication::OpenURL(const std::string& url) { Log::Info("OpenURL:" + url); }

// --- comeback notifications --------------------------------------------------------------

std::string QelApplication::getRandomString(const std::string& str) {
    static const std::string kSeparator = "|||";
    std::vector<std::string> pieces;
    size_t start = 0;
    // Each pass cuts the piece before the next separator and moves start past it. In "a|||b|||c"
    // the separators are found at 1 and 5, start goes 0, 4, 8, and "c" is left for after the loop.
    for (size_t at; (at = str.find(kSeparator, start)) != std::string::npos; start = at + kSeparator.size())
        pieces.push_back(str.substr(start, at - start));
    // The rest after the last separator is added unconditionally, so there is at least one piece
    // and size() - 1 below cannot wrap around. A text without separators is its own single
    // variant.
    pieces.push_back(str.substr(start));
    std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
    return pieces[pick(Rng())];
}

void QelApplication::AddCommonLocalNotifications(const std::string& morrowMsg, const std::string& day357Msg,
                                                 const std::string& day468Msg) {
    const LocalDateTime now = LocalClock::Now();
    const double nowSeconds = now.WallSeconds();
    auto add = [&](const std::string& msg, const LocalDateTime& target) {
        // The variant is drawn anew for each notification, so the three days of one text may
        // differ. The delay is cut to whole seconds; the longest is under eight days, about
        // 650,000 s, which a float holds exactly.
        AddLocalNotification(getRandomString(msg), static_cast<float>(static_cast<long long>(target.WallSeconds() - nowSeconds)));
    };
    auto usable = [](const std::string& msg, const char* which) {
        if (!msg.empty()) return true;
        Log::Warning(Str("Local notifications: the ", which, " message is empty; its notifications are skipped"));
        return false;
    };

    if (usable(morrowMsg, "next-day")) {
        // From 6:00 to 22:59 the reminder comes 24 hours later. Before 6:00 it comes at 22:00 of
        // the same calendar day (at 3:00, 19 hours later), and from 23:00 on at 22:00 of the next
        // (at 23:30, 22.5 hours later), which keeps it out of the night.
        if (now.hour >= 6 && now.hour <= 22) add(morrowMsg, LocalDateTime::FromWallSeconds(nowSeconds + 86400));
        else if (now.hour < 6) add(morrowMsg, now.At(22, 0, 0));
        else add(morrowMsg, now.AddDays(1).At(22, 0, 0));
    }
    // Early in the night "today" still counts as the day before.
    const int shift = now.hour < 6 ? -1 : 0;
    if (usable(day357Msg, "third-day"))
        for (int d : {2, 4, 6}) add(day357Msg, now.AddDays(d + shift).At(12, 15, 0));
    if (usable(day468Msg, "fourth-day"))
        for (int d : {3, 5, 7}) add(day468Msg, now.AddDays(d + shift).At(18, 15, 0));
}

// --- callback messages -------------------------------------------------------------------

void QelApplication::callback_bannerWasClicked(std::string tag) {
    Log::Info("NAV-callback_bannerWasClicked" + tag);
    onBannerWasClicked();
}

void QelApplication::callback_didCompleteAdWithTag(std::string tag) {
    Log::Info("NAV-callback_didCompleteAdWithTag" + tag);
    mHasGettedADRewards = true;
    onDidCompleteAdRewards();
}

void QelApplication::callback_didFailToCompleteAdWithTag(std::string tag) {
    Log::Info("NAV-callback_didFailToCompleteAdWithTag" + tag);
    // Success and failure can share one subscriber that asks the flag which it was, so it must be
    // false before the event.
    mHasGettedADRewards = false;
    onDidCompleteAdRewardsFailed();
}

void QelApplication::callback_didShowAdWithTag(std::string tag) {
    Log::Info("NAV-callback_didShowAdWithTag" + tag);
    // A result left from an earlier advert must not count for the one now on screen.
    mHasGettedADRewards = false;
    if (mMuteOnShow) SetMasterVolume(0);
    onDidShowAd();
}

void QelApplication::callback_didHideAdWithTag(std::string tag) {
    Log::Info("NAV-callback_didHideAdWithTag" + tag);
    // The sound returns to full volume, whatever the level was before, and does so ahead of the
    // event, so callbacks run from it are already audible.
    SetMasterVolume(1);
    onDidHideAd();
}

void QelApplication::callback_didClickAdWithTag(std::string tag) {
    Log::Info("NAV-callback_didClickAdWithTag" + tag);
    onADWasClicked();
}

void QelApplication::callback_fbShareResult(std::string result) {
    Log::Info("callback_fbShareResult :" + result);
    if (mShareCallback) mShareCallback(result);
}

void QelApplication::callback_registerNotificationResult(std::string result) {
    if (PlayerPrefs::HasKey("regNotifyResult")) return;  // taken once per installation
    // Any other text is dropped before the key is written, so an unexpected message does not use
    // up the one report.
    if (result != "1" && result != "0") return;
    const bool ok = result == "1";
    EngineAnalyticsCustom("regNotifyResult", AnalyticsParams{{"result", ok}});
    PlayerPrefs::SetInt("regNotifyResult", ok ? 1 : 0);
}

void QelApplication::callback_registerNotification_launch() { EngineAnalyticsCustom("regNotifyLanuch"); }

void QelApplication::callback_completeFacebookLogin(std::string userId) {
    Log::Info("NAV-callback_completeFacebookLogin");
    onFacebookLogin(true, userId);
}

void QelApplication::callback_failedFacebookLogin() {
    Log::Info("NAV-callback_failedFacebookLogin");
    onFacebookLogin(false, "");
}

// --- helpers -----------------------------------------------------------------------------

float QelApplication::masterVolume() { return AudioListener::volume(); }
void QelApplication::SetMasterVolume(float volume) { AudioListener::SetVolume(volume); }

const char* QelApplication::TapticName(TapticImpactType type) {
    switch (type) {
        case TapticImpactType::Light: return "Light";
        case TapticImpactType::Medium: return "Medium";
        case TapticImpactType::Heavy: return "Heavy";
    }
    // Reached by a value cast from outside the enum.
    return "Light";
}
