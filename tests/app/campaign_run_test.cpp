// Whole-game runs: the game executable headless with a scripted finger, then the store it left.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/services/PlayerPrefs.h"

namespace fs = std::filesystem;

namespace {

struct GameRun {
    int status = -1;
    std::string log;
    bool Logged(const std::string& fragment) const { return log.find(fragment) != std::string::npos; }
};

class CampaignRun : public ::testing::Test {
protected:
    void SetUp() override {
        mData = fs::temp_directory_path() / ("campaign_run_" + std::to_string(::getpid()));
        fs::remove_all(mData);
        fs::create_directories(mData);
    }
    void TearDown() override {
        engine::PlayerPrefs::Close();
        fs::remove_all(mData);
    }

    // Runs the game for `frames` headless frames, with the named script of tests/app/scripts.
    GameRun Game(int frames, const std::string& script = "", const std::string& extra = "") {
        std::string cmd = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") + GAME_EXECUTABLE +
                          "' --headless --frames " + std::to_string(frames) + " --data '" + mData.string() + "'";
        if (!script.empty())
            cmd += std::string(" --input '") + GAME_SOURCE_DIR + "/tests/app/scripts/" + script + "'";
        if (!extra.empty()) cmd += " " + extra;
        cmd += " 2>&1";
        GameRun run;
        if (FILE* p = ::popen(cmd.c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) run.log.append(buf, n);
            run.status = ::pclose(p);
        }
        return run;
    }

    // Reads the store the run left behind.
    void OpenStore() { engine::PlayerPrefs::Open(mData / "prefs.sqlite"); }

    fs::path mData;
};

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

// Saves build/screenshots/map1_press.png: map 1 with the crosshair, the targets and the HUD.
TEST_F(CampaignRun, ScreenshotInTheMiddleOfAPress) {
    const fs::path shot = fs::path(SCREENSHOT_DIR) / "map1_press.png";
    fs::create_directories(shot.parent_path());
    fs::remove(shot);
    GameRun run = Game(320, "press_map1.txt", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(run.status, 0) << run.log;
    ASSERT_TRUE(fs::exists(shot)) << run.log;
    std::ifstream png(shot, std::ios::binary);
    char magic[8] = {};
    png.read(magic, sizeof magic);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    EXPECT_GT(fs::file_size(shot), 10000u) << "a frame with content, not an empty image";
}

}  // namespace
