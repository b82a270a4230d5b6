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
    GameRun Game(int frames, const std::string& script = "") {
        std::string cmd = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") + GAME_EXECUTABLE +
                          "' --headless --frames " + std::to_string(frames) + " --data '" + mData.string() + "'";
        if (!script.empty())
            cmd += std::string(" --input '") + GAME_SOURCE_DIR + "/tests/app/scripts/" + script + "'";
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

}  // namespace
