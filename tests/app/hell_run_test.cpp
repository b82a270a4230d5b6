// Whole-game runs of Hell mode, entered by the parking lobby's Hell button (or, with the lobby
// off, by the home menu's Hell hint and the carousel).
#include <cstdlib>

#include "GameRunTest.h"

namespace {

using engine::PlayerPrefs;

class HellRun : public GameRunTest {
protected:
    // A player at campaign level 50, where the lobby's Hell button opens.
    void StoreAtLevelFifty() {
        StoreAtLevel(50);
        OpenStore();
        PlayerPrefs::SetInt("GA-UnlockParkingController", 1);
        PlayerPrefs::Close();
    }
};

// Three levels won, the fourth lost, a revive by rewarded video (the desktop grants it), lost
// again, and the run ended: the best level and one ended run are in the store.
TEST_F(HellRun, WinsThreeLevelsRevivesOnceAndEndsTheRun) {
    StoreAtLevelFifty();
    GameRun run = Game(4440, "hell_run.txt");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.Logged("mode 1003 (HellMode) chosen from 6")) << run.log;
    for (const char* map : {"Hell_01", "Hell_02", "Hell_03", "Hell_04"})
        EXPECT_TRUE(run.Logged(std::string("map HellData/MapConfig/") + map + " built")) << map << "\n" << run.log;
    EXPECT_EQ(run.Count("Analytics event rewardedVideo : action:finish from:hellReset level:4"), 1) << run.log;
    EXPECT_EQ(run.Count("map HellData/MapConfig/Hell_04 built"), 2) << "the lost map again after the revive";
    EXPECT_TRUE(run.Logged("HellMode_End : level:4 overlevel:Hell_04 Reset:1")) << run.log;
    OpenStore();
    EXPECT_EQ(PlayerPrefs::GetInt("GA-HellLevelIndex", 1), 4);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-HellModeStart", 0), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-EndHellMode", 0), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-OpenHellMode", 0), 1);
}

// A revive by rewarded video opens the reward panel with one gem: paid, once its count-up is
// over, with the lobby off; with the lobby on the panel pays no gems. The lost level is played
// again either way.
TEST_F(HellRun, TheRevivesGemIsPaidOnlyWithTheLobbyOff) {
    struct Case {
        bool lobbyOff;
        const char* script;
        int gems;
    };
    for (const Case& c : {Case{false, "hell_revive.txt", 0}, Case{true, "hell_revive_no_lobby.txt", 1}}) {
        SCOPED_TRACE(c.script);
        std::filesystem::remove_all(mData);
        std::filesystem::create_directories(mData);
        StoreAtLevel(51);
        OpenStore();
        PlayerPrefs::SetInt("GA-UnlockParkingController", 1);
        PlayerPrefs::Close();
        if (c.lobbyOff) LobbyOff();
        GameRun run = Game(1500, c.script);
        ::unsetenv("GOLDSHOT_PARKING_OPEN");
        EXPECT_EQ(run.status, 0) << run.log;
        EXPECT_TRUE(run.Logged("mode 1003 (HellMode) chosen")) << run.log;
        EXPECT_EQ(run.Count("Analytics event rewardedVideo : action:finish from:hellReset level:1"), 1) << run.log;
        EXPECT_EQ(run.Count("map HellData/MapConfig/Hell_01 built"), 2) << "the lost level again\n" << run.log;
        OpenStore();
        EXPECT_EQ(PlayerPrefs::GetInt("GA-GemCount", 0), c.gems);
        PlayerPrefs::Close();
    }
}

// Saves build/screenshots/hell_game_over.png: the revived level lost again, the run over.
TEST_F(HellRun, ScreenshotOfTheGameOverPanel) {
    StoreAtLevelFifty();
    const auto shot = Screenshot("hell_game_over.png");
    GameRun run = Game(4150, "hell_run.txt", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(run.Count("map HellData/MapConfig/Hell_04 built"), 2) << run.log;
    EXPECT_FALSE(run.Logged("HellMode_End")) << "the run still waits for its button\n" << run.log;
    ExpectPicture(shot, run);
}

// Saves build/screenshots/hell_revive.png: the fourth level lost, its revive counting down.
TEST_F(HellRun, ScreenshotOfTheReviveOffer) {
    StoreAtLevelFifty();
    const auto shot = Screenshot("hell_revive.png");
    GameRun run = Game(3120, "hell_run.txt", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(run.status, 0) << run.log;
    ExpectPicture(shot, run);
}

}  // namespace
