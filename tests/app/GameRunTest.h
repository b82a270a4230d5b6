// Whole-game runs: the game executable headless with a scripted finger, in a data folder of its
// own, then the store it left.
//   GameRun run = Game(1400, "win_map1.txt");   // a script of tests/app/scripts
//   OpenStore();  engine::PlayerPrefs::GetInt("GA-LevelIndex", 1);
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "engine/services/PlayerPrefs.h"

using GameRun = ProcessRun;

class GameRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        mData = std::filesystem::temp_directory_path() /
                (std::string("game_run_") + test->name() + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(mData);
        std::filesystem::create_directories(mData);
    }
    void TearDown() override {
        ::unsetenv("GOLDSHOT_PARKING_OPEN");
        engine::PlayerPrefs::Close();
        std::filesystem::remove_all(mData);
    }

    // The home menu of its own: the game without its lobby (until the test ends).
    static void LobbyOff() { ::setenv("GOLDSHOT_PARKING_OPEN", "0", 1); }

    // Runs the game for `frames` headless frames, with the named script of tests/app/scripts.
    GameRun Game(int frames, const std::string& script = "", const std::string& extra = "") {
        engine::PlayerPrefs::Close();  // the game opens the store itself
        std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" GAME_EXECUTABLE "' --headless --frames ";
        cmd.append(std::to_string(frames)).append(" --data '").append(mData.string()).append("'");
        if (!script.empty()) cmd.append(" --input '" GAME_SOURCE_DIR "/tests/app/scripts/").append(script).append("'");
        if (!extra.empty()) cmd.append(" ").append(extra);
        return RunCommand(cmd);
    }

    // A fresh path under build/screenshots for a run's last frame.
    static std::filesystem::path Screenshot(const std::string& name) {
        const std::filesystem::path shot = std::filesystem::path(SCREENSHOT_DIR) / name;
        std::filesystem::create_directories(shot.parent_path());
        std::filesystem::remove(shot);
        return shot;
    }
    static void ExpectPicture(const std::filesystem::path& shot, const GameRun& run) {
        ASSERT_TRUE(std::filesystem::exists(shot)) << run.log;
        std::ifstream png(shot, std::ios::binary);
        char magic[8] = {};
        png.read(magic, sizeof magic);
        EXPECT_EQ(std::string(magic + 1, 3), "PNG");
        EXPECT_GT(std::filesystem::file_size(shot), 10000u) << "a frame with content, not an empty image";
    }
    // Saves build/screenshots/NAME: the last frame of a run of `frames` frames of `script`.
    void ExpectScreenshot(const std::string& name, int frames, const std::string& script) {
        const auto shot = Screenshot(name);
        GameRun run = Game(frames, script, "--screenshot '" + shot.string() + "'");
        EXPECT_EQ(run.status, 0) << run.log;
        ExpectPicture(shot, run);
    }

    // Opens the store the runs use (to read what a run left, or to set one up before it).
    void OpenStore() { engine::PlayerPrefs::Open(mData / "prefs.sqlite"); }

    // A player at campaign level `level` who has played before (the one-time store wipe done).
    void StoreAtLevel(int level) {
        OpenStore();
        engine::PlayerPrefs::SetInt("GA-Clean-2019-9-10", 1);
        engine::PlayerPrefs::SetInt("GA-LevelIndex", level);
        engine::PlayerPrefs::SetInt("GA-FirstPlayGame", 1);
        engine::PlayerPrefs::Close();
    }

    // The stored silver as a number (its groups are least significant first), from the open store.
    static double Silver() {
        std::stringstream groups(engine::PlayerPrefs::GetString("silver", ""));
        std::vector<double> values;
        for (std::string g; std::getline(groups, g, ',');) values.push_back(std::stod(g));
        double total = 0;
        for (size_t i = values.size(); i-- > 0;) total = total * 1000 + values[i];
        return total;
    }

    std::filesystem::path mData;
};
