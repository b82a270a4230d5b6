// Whole-game runs: the game executable headless with a scripted finger, then the store it left.
#include "GameRunTest.h"

#include "archive/GameArchives.h"

namespace {

class CampaignRun : public GameRunTest {
protected:
    // A player who has won every map before `map` of the campaign and holds the gun `gun`; the
    // parking lobby opens first, and its campaign button starts the map.
    void StoreAPlayerAtMap(int map, const std::string& gun = "1001") {
        OpenStore();
        engine::PlayerPrefs::SetInt(GameArchives::kCleanKey, 1);  // a store the game has used before
        engine::PlayerPrefs::SetInt("GA-OverLevelGroup", (map - 1) / 5);
        engine::PlayerPrefs::SetInt("GA-NowMapIndex", (map - 1) % 5);
        engine::PlayerPrefs::SetInt("GA-LevelIndex", map);
        engine::PlayerPrefs::SetInt("GA-FirstPlayGame", 1);
        engine::PlayerPrefs::SetInt("GA-UnlockParkingController", 1);
        engine::PlayerPrefs::SetString("GA-PlayerModel", gun);
        engine::PlayerPrefs::Close();
    }
};

TEST_F(CampaignRun, BootsIntoTheFirstCampaignMap) {
    GameRun run = Game(120);
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.Logged("map MapData/MapConfig/Map_01 built")) << run.log;
    // A clean start reports no failure; its trace lines are information.
    EXPECT_FALSE(run.Logged("[error]")) << run.log;
    EXPECT_TRUE(run.Logged("[info] HC-LoadGame   =  data = LoadGame")) << run.log;
    OpenStore();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("GA-LevelIndex", 1), 1);
}

TEST_F(CampaignRun, StartingInTheGameSceneBuildsItsFirstMapOnce) {
    GameRun run = Game(120, "", "--scene GameScene");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(run.Count("map MapData/MapConfig/Map_01 built"), 1) << run.log;
}

// A data folder where nothing can be written: the game plays on and tells the player once.
// Saves build/screenshots/store_notice.png.
TEST_F(CampaignRun, AStoreThatCannotBeWrittenIsPlayedFromWithANotice) {
    std::ofstream(mData / "blocker") << "a file where the data folder should be";
    const auto shot = Screenshot("store_notice.png");
    GameRun run = Game(150, "", "--data '" + (mData / "blocker" / "data").string() + "' --screenshot '" + shot.string() + "'");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.Logged("map MapData/MapConfig/Map_01 built")) << run.log;
    EXPECT_EQ(run.Count("cannot be written"), 1) << run.log;
    EXPECT_EQ(run.Count("Notice: Cannot save progress now"), 1) << run.log;
    ExpectPicture(shot, run);
}

TEST_F(CampaignRun, AimedShotsWinTheFirstMapAndTheSecondLoads) {
    GameRun run = Game(1400, "win_map1.txt");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.Logged("levelend")) << run.log;
    EXPECT_TRUE(run.Logged("map MapData/MapConfig/Map_02 built")) << run.log;
    OpenStore();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("GA-LevelIndex", 1), 2);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("GA-OverMap-1", 0), 1);
    EXPECT_GT(engine::PlayerPrefs::GetInt("GA-GoldCount", 0), 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("GA-UseGunTimes-1001", 0), 1);
}

TEST_F(CampaignRun, RunningOutOfBulletsLosesAndTryAgainRebuildsTheMap) {
    GameRun run = Game(900, "lose_retry_map1.txt");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.Logged("retry : retryLv:Map_01 retry:1")) << run.log;
    EXPECT_FALSE(run.Logged("levelend")) << run.log;
    const std::string built = "map MapData/MapConfig/Map_01 built";
    EXPECT_NE(run.log.find(built), run.log.rfind(built)) << "map 1 is built again after the retry\n" << run.log;
    OpenStore();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("GA-ResetLevel-Map_01", 0), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("GA-LevelIndex", 1), 1);
}

// Map 55's boss sits behind a shield: its two unlock pieces first, then the shield, then the boss.
TEST_F(CampaignRun, AShieldedBossFallsOnceItsUnlockPiecesAreBroken) {
    StoreAPlayerAtMap(55);
    GameRun run = Game(2000, "shield_boss_map55.txt");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.Logged("map MapData/MapConfig/Map_55 built")) << run.log;
    EXPECT_TRUE(run.Logged("levelend")) << run.log;
    EXPECT_TRUE(run.Logged("map MapData/MapConfig/Map_56 built")) << "the next group starts\n" << run.log;
    OpenStore();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("GA-OverMap-55", 0), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("GA-OverLevelGroup", 0), 11);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("GA-NowMapIndex", -1), 0);
}

// Map 58 is a golden-pig level: unlimited bullets, and only its two pigs end it.
TEST_F(CampaignRun, AGoldenPigLevelIsWonByItsPigs) {
    StoreAPlayerAtMap(58, "1003");
    GameRun run = Game(3400, "golden_pigs_map58.txt");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.Logged("map MapData/MapConfig/Map_58 built 0 objects, 0 counted targets, 2 pigs, -1 bullets")) << run.log;
    EXPECT_TRUE(run.Logged("map MapData/MapConfig/Map_59 built")) << run.log;
    OpenStore();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("GA-OverMap-58", 0), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("GA-NowMapIndex", -1), 3);
    EXPECT_GT(engine::PlayerPrefs::GetInt("GA-GoldCount", 0), 0) << "the pigs pay coins";
}

// Three centre hits in a row (both targets of map 1, then one of map 2) show the combo counter
// and throw its coins; build/screenshots/combo_three.png shows the counter at "3".
TEST_F(CampaignRun, ThreeCentreHitsInARowScoreACombo) {
    const std::filesystem::path shot = Screenshot("combo_three.png");
    GameRun run = Game(975, "combo_three.txt", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.Logged("GameScene: combo 3 throws 3 coins")) << run.log;
    ExpectPicture(shot, run);
    OpenStore();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("GA-LevelIndex", 1), 2);
}

// The home screens of maps 7 to 10 as a player at each map starts the game (the lobby first):
// build/screenshots/home_map7.png .. home_map10.png. Reached by winning the map before, with the
// combo pop-up living on, in combo_home_run_test.cpp, which checks what the pop-up covers.
TEST_F(CampaignRun, HomeScreensOfMapsSevenToTen) {
    for (int map = 7; map <= 10; ++map) {
        SCOPED_TRACE(map);
        StoreAPlayerAtMap(map);
        const std::filesystem::path shot = Screenshot("home_map" + std::to_string(map) + ".png");
        GameRun run = Game(240, "", "--screenshot '" + shot.string() + "'");
        EXPECT_EQ(run.status, 0) << run.log;
        EXPECT_TRUE(run.Logged("map MapData/MapConfig/Map_" + std::string(map < 10 ? "0" : "") + std::to_string(map) + " built"))
            << run.log;
        ExpectPicture(shot, run);
    }
}

// Saves build/screenshots/map1_press.png: map 1 with the crosshair, the targets and the HUD.
TEST_F(CampaignRun, ScreenshotInTheMiddleOfAPress) {
    const std::filesystem::path shot = Screenshot("map1_press.png");
    GameRun run = Game(320, "press_map1.txt", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(run.status, 0) << run.log;
    ExpectPicture(shot, run);
}

}  // namespace
