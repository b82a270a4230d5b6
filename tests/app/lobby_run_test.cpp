// Whole-game runs of the parking lobby, from a store at campaign level 6.

#include "GameRunTest.h"

namespace {

using engine::PlayerPrefs;

class LobbyRun : public GameRunTest {
protected:
    // A player who has finished the first five levels.
    void StoreAtLevelSix() { StoreAtLevel(6); }
};

TEST_F(LobbyRun, FirstVisitBuysMergesEarnsPlaysTheCampaignAndComesBack) {
    StoreAtLevelSix();
    GameRun run = Game(1080, "lobby_first_visit.txt");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.Logged("board loaded, 0 guns")) << run.log;
    EXPECT_TRUE(run.Logged("HC-UnlockedGunLevel=2")) << "two guns merged\n" << run.log;
    EXPECT_TRUE(run.Logged("HC-GuideEnd")) << run.log;
    EXPECT_TRUE(run.Logged("mode 1001 (BasicMode) chosen from 6")) << run.log;
    const size_t hidden = run.log.find("ParkingController: hidden");
    ASSERT_NE(hidden, std::string::npos) << "the campaign button hides the lobby\n" << run.log;
    const size_t retry = run.log.find("retry : retryLv:Map_01", hidden);
    ASSERT_NE(retry, std::string::npos) << "the level's back button replays the map\n" << run.log;
    EXPECT_NE(run.log.find("ParkingController: shown", retry), std::string::npos) << "... and shows the lobby\n" << run.log;
    EXPECT_EQ(run.Count("board loaded"), 1) << "one lobby for the whole run\n" << run.log;

    OpenStore();
    EXPECT_EQ(PlayerPrefs::GetInt("GA-UnlockParkingController", 0), 1);
    // The merged gun, and on the free place the level-1 gun of a gift box that arrived by itself
    // once the tutorial was done (6 to 10 s in) and opened 5 s later.
    const std::string board =
        R"({"listPlanes":[{"level":2,"parkingIndex":0},{"level":1,"parkingIndex":1}],"listBoxes":[],"listCaches":[]})";
    EXPECT_EQ(PlayerPrefs::GetString("saved_list_planes", ""), board);
    EXPECT_EQ(PlayerPrefs::GetInt("unlocked_plane", 0), 2);
    EXPECT_EQ(PlayerPrefs::GetInt("plane_shop_times_1", 0), 2);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-GoldCount", 0), 500) << "the new gun's dialog claimed";
    EXPECT_EQ(PlayerPrefs::GetString("GA-PlayerModel", ""), "1002");
    // 2000 at the start, two guns of 100, then the board's income every 4 s.
    EXPECT_GT(Silver(), 1800 + 2 * 4 * 9.5 - 1) << PlayerPrefs::GetString("silver", "");

    // A restart finds the same board and opens the lobby by itself.
    GameRun again = Game(150);
    EXPECT_EQ(again.status, 0) << again.log;
    EXPECT_TRUE(again.Logged("board loaded, 2 guns, 0 boxes, 0 waiting")) << again.log;
    OpenStore();
    EXPECT_EQ(PlayerPrefs::GetString("saved_list_planes", ""), board);
}

// A mode button hides the lobby and starts its mode: Hell's display has a button that brings the
// lobby back; Bounty's round begins, its daily entry spent.
TEST_F(LobbyRun, AModeStartedFromTheLobbyHidesIt) {
    struct Case { int level; const char* script; int frames; const char* chosen; const char* then; const char* counter; int bountyLeft; };
    const Case cases[] = {
        {50, "lobby_hell_and_back.txt", 420, "mode 1003 (HellMode) chosen from 6", "ParkingController: shown", "GA-OpenHellMode", 3},
        {10, "lobby_bounty.txt", 480, "mode 1002 (BountyMode) chosen from 6", "GameScene: Bounty round at level 0", "GA-OpenBountyMode", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        StoreAtLevel(c.level);
        OpenStore();
        PlayerPrefs::SetInt("GA-UnlockParkingController", 1);
        PlayerPrefs::Close();
        GameRun run = Game(c.frames, c.script);
        EXPECT_EQ(run.status, 0) << run.log;
        const size_t chosen = run.log.find(c.chosen);
        ASSERT_NE(chosen, std::string::npos) << run.log;
        const size_t hidden = run.log.find("ParkingController: hidden", chosen);
        ASSERT_NE(hidden, std::string::npos) << run.log;
        EXPECT_NE(run.log.find(c.then, hidden), std::string::npos) << run.log;
        OpenStore();
        EXPECT_EQ(PlayerPrefs::GetInt(c.counter, 0), 1);
        EXPECT_EQ(PlayerPrefs::GetInt("GA-BountyTimes", 3), c.bountyLeft) << "a daily entry for Bounty only";
        PlayerPrefs::DeleteAll();
        PlayerPrefs::Close();
    }
}

// Saves build/screenshots/lobby_board.png: a board of twelve places with guns of many levels.
TEST_F(LobbyRun, ScreenshotOfAFullBoard) {
    StoreAtLevelSix();
    OpenStore();
    PlayerPrefs::SetInt("GA-UnlockParkingController", 1);
    PlayerPrefs::SetInt("num_of_places", 12);
    PlayerPrefs::SetInt("returned_plane", 1);
    PlayerPrefs::SetInt("unlocked_plane", 24);
    PlayerPrefs::SetInt("GA-BountyTimes", 2);
    PlayerPrefs::SetInt("GA-LevelIndex", 12);
    PlayerPrefs::SetString("GA-LastLoginDate", "");
    PlayerPrefs::SetString("silver", "120,450,88,3,0,0,0,0,0,0,0,0");
    std::string planes;
    for (int i = 0; i < 11; ++i)
        planes += (i ? "," : "") + std::string(R"({"level":)") + std::to_string(1 + i * 2) + R"(,"parkingIndex":)" +
                  std::to_string(i) + "}";
    PlayerPrefs::SetString("saved_list_planes", R"({"listPlanes":[)" + planes + R"(],"listBoxes":[],"listCaches":[]})");
    PlayerPrefs::Close();
    const std::filesystem::path shot = Screenshot("lobby_board.png");
    GameRun run = Game(400, "", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.Logged("board loaded, 11 guns")) << run.log;
    ExpectPicture(shot, run);
}

}  // namespace
