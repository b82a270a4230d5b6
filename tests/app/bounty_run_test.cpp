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

// A round let go half way to its target runs out of time: the failure overlay says what it
// reached against the target (build/screenshots/bounty_lost.png).
TEST_F(BountyRun, ALostRoundShowsItsScoreAgainstTheTarget) {
    StoreForBounty("1005");
    const auto shot = Screenshot("bounty_lost.png");
    GameRun run = Game(4300, "bounty_lost.txt", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(run.status, 0) << run.log;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.log, m, std::regex("the Bounty round is over at ([0-9]+) of ([0-9]+)"))) << run.log;
    EXPECT_GT(std::stoi(m[1]), 0) << "hits scored";
    EXPECT_LT(std::stoi(m[1]), std::stoi(m[2])) << "short of the target";
    EXPECT_FALSE(run.Logged("the carnival starts")) << run.log;
    ExpectPicture(shot, run);
}

// Saves build/screenshots/bounty_carnival_before.png and bounty_carnival_after.png: the won
// round's last moment before the target and the carnival under way, in its own palette.
TEST_F(BountyRun, ScreenshotsBeforeAndAfterTheCarnivalsPalette) {
    struct Shot {
        const char* name;
        int frames;
        bool carnival;
    };
    for (const Shot& s : {Shot{"bounty_carnival_before.png", 940, false}, Shot{"bounty_carnival_after.png", 1150, true}}) {
        SCOPED_TRACE(s.name);
        std::filesystem::remove_all(mData);
        std::filesystem::create_directories(mData);
        StoreForBounty("1005");
        const auto shot = Screenshot(s.name);
        GameRun run = Game(s.frames, "bounty_win.txt", "--screenshot '" + shot.string() + "'");
        EXPECT_EQ(run.status, 0) << run.log;
        EXPECT_EQ(run.Logged("the carnival starts"), s.carnival) << run.log;
        ExpectPicture(shot, run);
    }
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
