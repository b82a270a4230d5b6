#include "archive/ArchivePlatform.h"

#include "engine/core/Log.h"
#include "engine/services/ServiceReset.h"

using namespace engine;

namespace ArchivePlatform {

namespace {
std::optional<bool>& LeaderboardOverride() {
    static std::optional<bool> value;
    static bool hooked = (ResetWithEngine("ArchivePlatform", [] { value.reset(); }), true);
    (void)hooked;
    return value;
}
}  // namespace

void SetLeaderboardSupported(std::optional<bool> supported) { LeaderboardOverride() = supported; }

void EngineAnalyticsCustom(const std::string& name, const AnalyticsParams& params) {
    Analytics::CustomEvent(name, params);
}

bool IsAndroid() { return false; }

bool LeaderboardSupported() { return LeaderboardOverride().value_or(false); }

void ReportScoreToLeaderboard(int64_t score, const std::string& identifier) {
    Log::Info(Str("ReportScoreToLeaderboard ", identifier, " ", score));
}

void HideBanner() {}

void PopupTopTip(const std::string& icon, const std::string& text) {
    Log::Info(Str("Top tip ", icon, " ", text));
}

}  // namespace ArchivePlatform
