/*
 * Passes the archive code's platform requests on to the callbacks held in answers. Where a
 * callback is not set, a request does nothing and a question is answered with false. Top tips go
 * to an event instead, and the leaderboard answer can be overridden until the engine resets.
 */
#include "archive/ArchivePlatform.h"

#include "engine/core/Log.h"
#include "engine/services/ServiceReset.h"

using namespace engine;

namespace ArchivePlatform {

namespace {
std::optional<bool>& LeaderboardOverride() {
    static std::optional<bool> value;
    return value;
}
}  // namespace

// Only a set answer needs clearing at a reset, so reading the unset one registers nothing.
void SetLeaderboardSupported(std::optional<bool> supported) {
    // The initializer runs on the first call only, so the reset is registered once however often
    // the answer is set.
    static const bool hooked = (ResetWithEngine("ArchivePlatform", [] { LeaderboardOverride().reset(); }), true);
    (void)hooked;
    LeaderboardOverride() = supported;
}

void EngineAnalyticsCustom(const std::string& name, const AnalyticsParams& params) {
    if (answers.analytics) answers.analytics(name, params);
}
void EngineAnalyticsCustom(const std::string& name, const std::optional<AnalyticsParams>& params) {
    if (answers.analytics) answers.analytics(name, params);
}

bool IsAndroid() { return answers.isAndroid && answers.isAndroid(); }

bool LeaderboardSupported() {
    // Tests whether an override is present, not its value: one set to false still wins over the
    // callback.
    if (LeaderboardOverride()) return *LeaderboardOverride();
    return answers.leaderboardSupported && answers.leaderboardSupported();
}

void ReportScoreToLeaderboard(int64_t score, const std::string& identifier) {
    if (answers.reportScore) answers.reportScore(score, identifier);
}

void HideBanner() {
    if (answers.hideBanner) answers.hideBanner();
}

void PopupTopTip(const std::string& icon, const std::string& text) {
    Log::Info(Str("Top tip ", icon, " ", text));
    ED_OnTopTip()(icon, text);
}

// Built on first use, so a subscriber may come before the first tip.
ED_2Param<const std::string&, const std::string&>& ED_OnTopTip() {
    static ED_2Param<const std::string&, const std::string&> event;
    return event;
}

}  // namespace ArchivePlatform
