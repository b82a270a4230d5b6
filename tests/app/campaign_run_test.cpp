// Whole-game runs: the game executable headless with a scripted finger, then the store it left.
#include "GameRunTest.h"

namespace {

class CampaignRun : public GameRunTest {};

TEST_F(CampaignRun, BootsIntoTheFirstCampaignMap) {
    GameRun run = Game(120);
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.Logged("map MapData/MapConfig/Map_01 built")) << run.log;
    OpenStore();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("GA-LevelIndex", 1), 1);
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

// Three centre hits in a row (both targets of map 1, then one of map 2) show the combo counter
// and throw its coins; build/screenshots/combo_three.png shows the counter at "3".
TEST_F(CampaignRun, ThreeCentreHitsInARowScoreACombo) {
    const fs::path shot = fs::path(SCREENSHOT_DIR) / "combo_three.png";
    fs::create_directories(shot.parent_path());
    GameRun run = Game(975, "combo_three.txt", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.Logged("GameScene: combo 3 throws 3 coins")) << run.log;
    EXPECT_TRUE(fs::exists(shot));
    OpenStore();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("GA-LevelIndex", 1), 2);
}

// Saves build/screenshots/map1_press.png: map 1 with the crosshair, the targets and the HUD.
TEST_F(CampaignRun, ScreenshotInTheMiddleOfAPress) {
    const std::filesystem::path shot = Screenshot("map1_press.png");
    GameRun run = Game(320, "press_map1.txt", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(run.status, 0) << run.log;
    ExpectPicture(shot, run);
}

}  // namespace
