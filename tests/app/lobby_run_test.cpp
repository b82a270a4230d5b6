// Whole-game runs of the parking lobby, from a store at campaign level 6.

#include <fstream>
#include <string>
#include <vector>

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
    // The merged gun; on the free place the level-1 gun of a gift box that arrived by itself once
    // the tutorial was done (6 to 10 s in) and opened 5 s later; on the third place, which the
    // first lobby level opened, the next box, still closed.
    const std::string board =
        R"({"listPlanes":[{"level":2,"parkingIndex":0},{"level":1,"parkingIndex":1}],"listBoxes":[{"level":1,"parkingIndex":2}],"listCaches":[]})";
    EXPECT_EQ(PlayerPrefs::GetString("saved_list_planes", ""), board);
    EXPECT_EQ(PlayerPrefs::GetInt("num_of_places", 2), 3);
    EXPECT_EQ(PlayerPrefs::GetInt("unlocked_plane", 0), 2);
    EXPECT_EQ(PlayerPrefs::GetInt("plane_shop_times_1", 0), 2);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-GoldCount", 0), 520) << "the new gun's dialog claimed, and the level's 20";
    EXPECT_EQ(PlayerPrefs::GetString("GA-PlayerModel", ""), "1002");
    // 2000 at the start, two guns of 100, then the board's income every 4 s.
    EXPECT_GT(Silver(), 1800 + 2 * 4 * 9.5 - 1) << PlayerPrefs::GetString("silver", "");

    // A restart finds the same board and opens the lobby by itself.
    GameRun again = Game(150);
    EXPECT_EQ(again.status, 0) << again.log;
    EXPECT_TRUE(again.Logged("board loaded, 2 guns, 1 boxes, 0 waiting")) << again.log;
    OpenStore();
    // A restored box opens at once.
    EXPECT_EQ(PlayerPrefs::GetString("saved_list_planes", ""),
              R"({"listPlanes":[{"level":2,"parkingIndex":0},{"level":1,"parkingIndex":1},{"level":1,"parkingIndex":2}],"listBoxes":[],"listCaches":[]})");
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

// A new player from campaign level 6 who only taps Buy and merges equal guns (and closes the
// dialogs that come, taking the free choice) for 30 minutes of game time: the lobby level
// rises and opens places in time, the board is never stuck full with no merge, and no gold is
// spent. The script is written here: a finger's round every second.
TEST_F(LobbyRun, ANewPlayerWhoOnlyBuysAndMergesKeepsGoingForHalfAnHour) {
    StoreAtLevelSix();
    const std::filesystem::path script = mData / "buy_and_merge.txt";
    {
        std::ofstream out(script);
        out << "0.0 seed 1\n2.0 tapon GuidanceParkingPanel/btn_skin\n";
        for (int second = 3; second < 3 + 30 * 60; ++second)
            for (const char* step : {".00 tapon btn_buy", ".25 merge", ".50 tapon NewWeapon/btn_close",
                                     ".60 tapon LevelUpBonus/Btn_free", ".70 tapon Paradrop/btn_close",
                                     ".80 tapon FreeLevelUp/btn_close"})
                out << second << step << "\n";
    }
    GameRun run = Game(60 * (3 + 30 * 60), "", "--input '" + script.string() + "'");
    EXPECT_EQ(run.status, 0) << run.log.substr(0, 4000);
    EXPECT_EQ(run.Count("merge: the board is full and holds no pair"), 0) << "stuck";
    EXPECT_FALSE(run.Logged("HC-ParadropUseGold")) << "no gold spent";
    OpenStore();
    EXPECT_GE(PlayerPrefs::GetInt("player_level", 1), 10);
    EXPECT_EQ(PlayerPrefs::GetInt("num_of_places", 2), 12);
    EXPECT_GE(PlayerPrefs::GetInt("unlocked_plane", 1), 11);
    // The gold is what came in: 500 for each new highest gun, each level's gold gift.
    const int level = PlayerPrefs::GetInt("player_level", 1);
    int gold = 500 * (PlayerPrefs::GetInt("unlocked_plane", 1) - 1);
    std::ifstream table(GAME_SOURCE_DIR "/assets/Config/ParkingLevelTemplate.txt");
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells;
        for (size_t at = 0, next; at != std::string::npos; at = next == std::string::npos ? next : next + 3) {
            next = line.find("%^%", at);
            cells.push_back(line.substr(at, next == std::string::npos ? std::string::npos : next - at));
        }
        if (cells.size() > 4 && std::stoi(cells[0]) >= 2 && std::stoi(cells[0]) <= level) gold += std::stoi(cells[4]);
    }
    EXPECT_EQ(PlayerPrefs::GetInt("GA-GoldCount", 0), gold) << "no gold spent";
}

}  // namespace
