/*
 * Keeps a pretend social account, its score boards and its achievement progress in memory. All
 * functions that read or change them share the one object behind State, which an engine reset puts
 * back to its defaults. Reports are stored only while the user is signed in, and callbacks run
 * before the reporting call returns.
 */
#include "engine/services/Social.h"

#include <algorithm>
#include <map>

#include "engine/core/Log.h"
#include "engine/services/ServiceReset.h"

namespace engine {

namespace {
struct SocialState {
    Social::LocalUser user;
    std::map<std::string, std::vector<long long>> boards;
    std::map<std::string, double> progress;
};
SocialState& State() {
    static SocialState s;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        // Assigns over the same object, so a reference from localUser() stays valid and shows the
        // signed-out user afterwards.
        ResetWithEngine("Social", [] { State() = SocialState{}; });
    }
    return s;
}
// An empty callback is skipped, since calling an empty std::function throws.
void Answer(const std::function<void(bool)>& done, bool ok) {
    if (done) done(ok);
}
}  // namespace

const Social::LocalUser& Social::localUser() { return State().user; }

void Social::Authenticate(std::function<void(bool)> done) {
    auto& s = State();
    Log::Info(Str("Social: authenticate (", s.user.authenticated ? "signed in" : "no account on this device", ")"));
    Answer(done, s.user.authenticated);
}

void Social::ReportScore(long long score, const std::string& board, std::function<void(bool)> done) {
    auto& s = State();
    if (s.user.authenticated) {
        auto& scores = s.boards[board];
        // Keeps the board in descending order without sorting: 500 put into 900, 500, 300 lands
        // after the equal score and gives 900, 500, 500, 300. Repeated scores are all kept.
        scores.insert(std::upper_bound(scores.begin(), scores.end(), score, std::greater<>()), score);
        Log::Info(Str("Social: score ", score, " on ", board));
    }
    Answer(done, s.user.authenticated);
}

void Social::ReportProgress(const std::string& achievement, double progress, std::function<void(bool)> done) {
    auto& s = State();
    if (s.user.authenticated) {
        double& p = s.progress[achievement];
        // Progress never goes down: after 60, a report of 40 leaves 60. A new achievement starts
        // at 0, so a negative first report stores 0.
        p = std::max(p, progress);
        Log::Info(Str("Social: progress ", progress, " on ", achievement));
    }
    Answer(done, s.user.authenticated);
}

void Social::ShowLeaderboardUI() { Log::Info("Social: leaderboard screen"); }
void Social::ShowAchievementsUI() { Log::Info("Social: achievements screen"); }

std::vector<long long> Social::LocalScores(const std::string& board) {
    auto& boards = State().boards;
    // Looked up with find because operator[] would create an empty board for each name asked
    // about.
    auto it = boards.find(board);
    return it == boards.end() ? std::vector<long long>{} : it->second;
}

double Social::LocalProgress(const std::string& achievement) {
    auto& p = State().progress;
    auto it = p.find(achievement);
    return it == p.end() ? 0.0 : it->second;
}

void Social::SetAuthenticated(bool authenticated) {
    // Only the user changes here; signing out leaves the stored scores and progress readable.
    auto& u = State().user;
    u.authenticated = authenticated;
    u.id = authenticated ? "local" : "";
    u.userName = authenticated ? "Player" : "";
}

}  // namespace engine
