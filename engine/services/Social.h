// The social service (leaderboards and achievements). The desktop stand-in keeps scores in
// local leaderboards and has no account: the local user is not authenticated unless a test says so.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine {

namespace Social {
struct LocalUser {
    bool authenticated = false;
    std::string id, userName;
};
const LocalUser& localUser();
// Asks to sign the local user in; the desktop answers false at once.
void Authenticate(std::function<void(bool)> done = {});
// Keeps the score on the local board while the user is authenticated; answers whether it did.
void ReportScore(long long score, const std::string& board, std::function<void(bool)> done = {});
void ReportProgress(const std::string& achievement, double progress, std::function<void(bool)> done = {});
void ShowLeaderboardUI();
void ShowAchievementsUI();
// The board's scores, best first.
std::vector<long long> LocalScores(const std::string& board);
double LocalProgress(const std::string& achievement);
// Tests: sign the local user in or out. Cleared by an engine reset.
void SetAuthenticated(bool authenticated);
}  // namespace Social

}  // namespace engine
