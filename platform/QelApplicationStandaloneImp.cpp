#include "platform/QelApplicationStandaloneImp.h"

#include <charconv>
#include <random>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "framework/ZebTools.h"

using namespace engine;

REGISTER_COMPONENT(QelApplicationStandaloneImp);

namespace {
// Drawn from the game's one random source, so that a seeded scripted run repeats.
std::function<bool()>& Coin() {
    static std::function<bool()> coin = [] { return std::uniform_int_distribution<int>(0, 1)(ZebTools::RandomSource()) == 0; };
    return coin;
}

std::string FloatText(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : "0";
}
}  // namespace

void QelApplicationStandaloneImp::SetCoin(std::function<bool()> coin) {
    if (coin) Coin() = std::move(coin);
}

void QelApplicationStandaloneImp::Update() {
    if (!Input::GetKeyDown(KeyCode::F5)) return;
    if (Scene* active = SceneManager::GetActiveScene()) SceneManager::LoadScene(active->name());
}

void QelApplicationStandaloneImp::ShowBanner(bool, const std::string&) { Log::Info("ShowBanner"); }
void QelApplicationStandaloneImp::ShowBanner(bool isTop) { ShowBanner(isTop, "banner"); }
void QelApplicationStandaloneImp::ShowBannerNoRemote(bool isTop) { ShowBanner(isTop, "banner"); }
void QelApplicationStandaloneImp::HideBanner() { Log::Info("HideBanner"); }

void QelApplicationStandaloneImp::ShowInterstitialAd(QelAction completed) {
    if (completed) completed();
    Log::Info("ShowInterstitialAd");
}
void QelApplicationStandaloneImp::ShowInterstitialAd() {
    if (IsInterstitialAdAvailable()) ShowInterstitialAd(nullptr);
}
void QelApplicationStandaloneImp::ShowInterstitialAdForTag(const std::string& tag, QelAction completed) {
    if (completed) completed();
    Log::Info("ShowInterstitialAd:" + tag);
}
void QelApplicationStandaloneImp::ShowInterstitialAdForTag(const std::string& tag) {
    if (IsInterstitialAdAvailableForTag(tag)) ShowInterstitialAdForTag(tag, nullptr);
}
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

// A desktop rewarded video always pays, at once, inside the show call.
void QelApplicationStandaloneImp::ShowIncentivizedAd(QelBoolAction completed, float) {
    if (completed) completed(true);
    Log::Info("ShowIncentivizedAd");
}
void QelApplicationStandaloneImp::ShowIncentivizedAd(QelBoolAction completed) { ShowIncentivizedAd(std::move(completed), 0); }
void QelApplicationStandaloneImp::ShowIncentivizedAdForTag(const std::string&, QelBoolAction completed, float) {
    ShowIncentivizedAd(std::move(completed), 0);
}
void QelApplicationStandaloneImp::ShowIncentivizedAdForTag(const std::string&, QelBoolAction completed) {
    ShowIncentivizedAd(std::move(completed), 0);
}
bool QelApplicationStandaloneImp::IsIncentivizedAdAvailable() { return Coin()(); }
bool QelApplicationStandaloneImp::IsIncentivizedAdAvailableForTag(const std::string&) { return Coin()(); }

void QelApplicationStandaloneImp::SendEmail(const std::string& subject, const std::string& recipients,
                                            const std::string& emailBody) {
    Log::Info("SendEmail: subject:" + subject + "  recipients:" + recipients + " emailBody:" + emailBody);
}
void QelApplicationStandaloneImp::QuitApp() { Log::Info("QuitApp"); }
void QelApplicationStandaloneImp::TapticImpact(TapticImpactType type) { Log::Info(Str("vibire:", TapticName(type))); }

void QelApplicationStandaloneImp::Share(const std::string& text, const std::string& imagePath) {
    Log::Info(text + " -  " + imagePath);
}
void QelApplicationStandaloneImp::FBShareText(const std::string& text, const std::string& hashTag, QelStringAction cb) {
    Log::Info("FBShareText: " + hashTag + " -  " + text);
    if (cb) cb("1");
}
void QelApplicationStandaloneImp::FBShareImage(const std::string& hashTag, const std::string& imagePath, QelStringAction cb) {
    Log::Info("FBShareImage: " + hashTag + " -  " + imagePath);
    if (cb) cb("1");
}

void QelApplicationStandaloneImp::KochavaCustomEvent(const std::string& eventName, const QelStringMap&) {
    KochavaCustomEvent(eventName);
}
void QelApplicationStandaloneImp::KochavaCustomEvent(const std::string& eventName, const std::string&, const std::string&) {
    KochavaCustomEvent(eventName);
}
void QelApplicationStandaloneImp::KochavaCustomEvent(const std::string& eventName) {
    Log::Info("KochavaCustomEvent:" + eventName);
}
void QelApplicationStandaloneImp::KochavaAdViewEvent(const std::string& value) { Log::Info("KochavaAdViewEvent:" + value); }

void QelApplicationStandaloneImp::AnalyticsCustom(const std::string& eventName, const std::optional<AnalyticsParams>& parameters) {
    Log::Info("通用统计:" + eventName + " : " + (parameters ? ParamsText(*parameters) : std::string()));
}
void QelApplicationStandaloneImp::AnalyticsCustom(const std::string& eventName, const std::string& key,
                                                  const AnalyticsValue& value) {
    Log::Info("通用统计:" + eventName + " key:" + key + " value:" + ToInvariantText(value));
}
void QelApplicationStandaloneImp::AnalyticsCustom(const std::string& eventName) { Log::Info("通用统计:" + eventName); }
void QelApplicationStandaloneImp::AnalyticsCustomSingleParam(const std::string& eventName, const AnalyticsValue&) {
    Log::Info("通用统计:" + eventName);
}

void QelApplicationStandaloneImp::InitBrisvelAdConfigWithGameAccountId(const std::string& gameAccountId, bool completeTask,
                                                                      int isPaid, QelAction) {
    Log::Info(Str("InitBrisvelAdConfigWithGameAccountId:  gameAccountId:", gameAccountId,
                  "  completeTask:", completeTask ? "True" : "False", "  isPaid:", isPaid, " "));
}

void QelApplicationStandaloneImp::RegisterLocalNotification() { Log::Info("RegisterLocalNotification"); }
void QelApplicationStandaloneImp::AddLocalNotification(const std::string& notifiText, float waitSecond) {
    Log::Info("AddLocalNotification:" + notifiText + "  wait:" + FloatText(waitSecond / 3600.0f) + "h");
}
void QelApplicationStandaloneImp::ClearAllLocalNotifications() { Log::Info("ClearAllLocalNotifications"); }

void QelApplicationStandaloneImp::FacebookLogin(QelLoginAction callback) {
    if (callback) callback(false, "none");
}
