// Whole-game runs of Bounty mode, entered by the parking lobby's Bounty button.
#include <ctime>
#include <regex>

#include "GameRunTest.h"

namespace {

using engine::PlayerPrefs;

class BountyRun : public GameRunTest {
protected:
    // A player at campaign level 12, where the lobby's Bounty button opens.
    void StoreForBounty(const std::string& gun) {
        StoreAtLevel(12);
        OpenStore();
        PlayerPrefs::SetInt("GA-UnlockParkingController", 1);
        PlayerPrefs::SetString("GA-PlayerModel", gun);
        PlayerPrefs::Close();
    }
    // The entries of today (a login on a new day would give three again).
    void EntriesToday(int entries) {
        OpenStore();
        const std::time_t now = std::time(nullptr);
        const std::tm* day = std::localtime(&now);
        PlayerPrefs::SetString("GA-LastLoginDate",
                               std::to_string(day->tm_year + 1900) + "-" + std::to_string(day->tm_mon + 1) + "-" + std::to_string(day->tm_mday));
        PlayerPrefs::SetInt("GA-BountyTimes", entries);
        PlayerPrefs::Close();
    }
    static int CoinsShown(const GameRun& run) {
        std::smatch m;
        return std::regex_search(run.log, m, std::regex("score_([0-9]+)")) ? std::stoi(m[1]) : -1;
    }
};

// The band swept with the trigger held scores the target, the carnival's pigs fall to the same
// sweep, and the round is won: one more Bounty win and the result overlay with the round's coins
// (build/screenshots/bounty_result.png). A first round short of the target is retried for free.
TEST_F(BountyRun, AScoredRoundsCarnivalIsWonByShootingEveryPig) {
    StoreForBounty("1005");
    const auto shot = Screenshot("bounty_result.png");
    GameRun run = Game(8400, "bounty_win.txt", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.Logged("mode 1002 (BountyMode) chosen from 6")) << run.log;
    EXPECT_TRUE(run.Logged("GameScene: the carnival starts with 3 pigs")) << run.log;
    EXPECT_EQ(run.Count("Analytics event BountyMode_Win : times:1"), 1) << run.log;
    EXPECT_GT(CoinsShown(run), 0) << run.log;
    EXPECT_FALSE(run.Logged("is missing")) << run.log;
    ExpectPicture(shot, run);
    OpenStore();
    EXPECT_EQ(PlayerPrefs::GetInt("GA-WinBountyMode", 0), 1);
    EXPECT_GT(PlayerPrefs::GetInt("GA-GoldCount", 0), 0) << "the round's coins are credited";
}

// Rounds that run out of time: the free retry spends the last entry of the day, the next costs
// 300 gold, and leaving the third brings the lobby back.
TEST_F(BountyRun, ARoundOutOfTimeIsRetriedFreeThenForGold) {
    StoreForBounty("1001");
    EntriesToday(2);
    OpenStore();
    PlayerPrefs::SetInt("GA-GoldCount", 300);
    PlayerPrefs::Close();
    GameRun run = Game(12300, "bounty_timeout_retry.txt");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(run.Count("GameScene: Bounty time over at a score of 0"), 3) << run.log;
    for (const char* from : {"times:1 from:6", "times:2 from:5", "times:3 from:51"})
        EXPECT_TRUE(run.Logged(std::string("Analytics event BountyMode : ") + from)) << from << "\n" << run.log;
    EXPECT_TRUE(run.Logged("Analytics event BountyMode-Gold : from:UseGold")) << run.log;
    const size_t left = run.log.rfind("加载游戏模式：BasicMode");
    ASSERT_NE(left, std::string::npos);
    EXPECT_NE(run.log.find("ParkingController: shown", left), std::string::npos) << run.log;
    OpenStore();
    EXPECT_EQ(PlayerPrefs::GetInt("GA-BountyTimes", -1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-GoldCount", -1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-OpenBountyMode", 0), 3);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-WinBountyMode", 0), 0);
}

// Saves build/screenshots/bounty_countdown.png: a round under way, objects crossing, the
// countdown and the score bar; and build/screenshots/bounty_retry.png: the failure overlay
// without a free entry, its gold and video retries.
TEST_F(BountyRun, ScreenshotsOfARoundAndOfItsRetries) {
    StoreForBounty("1005");
    auto shot = Screenshot("bounty_countdown.png");
    GameRun run = Game(1250, "bounty_win.txt", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(run.status, 0) << run.log;
    ExpectPicture(shot, run);
    EntriesToday(1);
    shot = Screenshot("bounty_retry.png");
    run = Game(4170, "bounty_timeout_retry.txt", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.Logged("GameScene: Bounty time over")) << run.log;
    ExpectPicture(shot, run);
}

}  // namespace
