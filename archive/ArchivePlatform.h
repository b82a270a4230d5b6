// What the player archive asks of the application object: analytics, the leaderboard
// service, the banner advert and the top banner of achievement tips. One place, so the
// archive does not care how the application reaches the platform. The application object
// stands a floor up and gives its answers (Answers) as the program starts.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/services/Analytics.h"
#include "framework/EventDelegates.h"

namespace ArchivePlatform {
// Unset ones do nothing and answer false.
struct Answers {
    void (*analytics)(const std::string& name, const std::optional<engine::AnalyticsParams>& params) = nullptr;
    bool (*isAndroid)() = nullptr;
    bool (*leaderboardSupported)() = nullptr;
    void (*reportScore)(int64_t score, const std::string& identifier) = nullptr;
    void (*hideBanner)() = nullptr;
};
inline constinit Answers answers;

void EngineAnalyticsCustom(const std::string& name, const engine::AnalyticsParams& params);
// The same with a map the caller keeps (nothing copied on the way).
void EngineAnalyticsCustom(const std::string& name, const std::optional<engine::AnalyticsParams>& params);
bool IsAndroid();
bool LeaderboardSupported();
void ReportScoreToLeaderboard(int64_t score, const std::string& identifier);
void HideBanner();
// The icon-and-text banner of an achievement tip: logged, then raised as ED_OnTopTip for the
// banner screen, which listens from the start of the run.
void PopupTopTip(const std::string& icon, const std::string& text);
ED_2Param<const std::string&, const std::string&>& ED_OnTopTip();
// Tests: answer `supported` for the leaderboard service instead of the platform (until an
// engine reset or nullopt).
void SetLeaderboardSupported(std::optional<bool> supported);
}  // namespace ArchivePlatform
