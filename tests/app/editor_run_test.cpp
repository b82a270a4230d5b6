// Whole-editor runs: the editor executable headless with a scripted finger and keyboard.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class EditorRun : public ::testing::Test {
protected:
    void SetUp() override {
        mData = fs::temp_directory_path() / ("editor_run_" + std::to_string(::getpid()));
        fs::remove_all(mData);
        fs::create_directories(mData);
    }
    void TearDown() override { fs::remove_all(mData); }

    // Runs the editor in the data folder (where typed relative folders land) and returns its log.
    std::string Editor(int frames, const std::string& script, const std::string& extra = "") {
        std::string cmd = "cd '" + mData.string() + "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                          EDITOR_EXECUTABLE + "' --headless --frames " + std::to_string(frames) + " --data '" +
                          mData.string() + "' --assets '" + GAME_SOURCE_DIR + "/assets' --input '" + GAME_SOURCE_DIR +
                          "/tests/app/scripts/" + script + "' " + extra + " 2>&1";
        std::string log;
        if (FILE* p = ::popen(cmd.c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) log.append(buf, n);
            mStatus = ::pclose(p);
        }
        return log;
    }

    fs::path mData;
    int mStatus = -1;
};

// Saves build/screenshots/editor_map1.png: map 1 in the editor with the boss's panel open.
TEST_F(EditorRun, MapOneGetsAMovingTargetAndABossWithTwoPieces) {
    const fs::path shot = fs::path(SCREENSHOT_DIR) / "editor_map1.png";
    fs::create_directories(shot.parent_path());
    fs::remove(shot);
    const std::string log = Editor(400, "editor_map1.txt", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(mStatus, 0) << log;
    EXPECT_TRUE(fs::is_directory(mData / "maps" / "MapConfig")) << log;
    for (const char* line : {"opened from the game's MapData/MapConfig/Map_01", "added Edit_Target_1", "added Edit_Target_2",
                             "Edit_Target_2: 3 track points", "added Edit_Boss_3", "added Edit_Shield_4",
                             "added Edit_Shield_5"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("added Edit_Shield_6"), std::string::npos) << log;
    ASSERT_TRUE(fs::exists(shot)) << log;
    EXPECT_GT(fs::file_size(shot), 10000u);
}

}  // namespace
