// Whole-game runs of the start on a data folder: the folder stays one game's whatever becomes of
// its game.lock, the folder-in-use message reads the same from the editor as from the game, and
// a store no wait can mend is told as such on the wait screen.
#include <csignal>

#include "GameProcess.h"
#include "GameRunTest.h"
#include "support/LockFileChanges.h"

namespace {

using engine::PlayerPrefs;

class StoreStart : public GameRunTest {
protected:
    // A second program on the folder, run to its end.
    GameRun Second(const std::string& program, const std::string& extra = "") const {
        return RunCommand("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + extra + " '" + program +
                          "' --headless --frames 1400 --data '" + mData.string() + "' --input '" GAME_SOURCE_DIR
                          "/tests/app/scripts/win_map1.txt'");
    }
};

// Two games that each won map 1 on one folder lost one win (the second wrote over the first).
// Now the first keeps the folder and only its win is credited.
TEST_F(StoreStart, TwoGamesWithTheLockFileGoneBetweenTheirStarts) {
    for (const auto& c : testing_support::LockFileChanges()) {
        SCOPED_TRACE(std::string("game.lock ") + c.name);
        std::filesystem::remove_all(mData);
        StoreAtLevel(1);
        OpenStore();
        PlayerPrefs::SetInt("GA-GoldCount", 100);
        PlayerPrefs::Close();
        BackgroundProcess first({GAME_EXECUTABLE, "--headless", "--data", mData.string(), "--input",
                                 GAME_SOURCE_DIR "/tests/app/scripts/win_map1.txt"});
        ASSERT_TRUE(first.WaitForOutput("Map_01 built", 60)) << first.output();
        c.change(mData / "game.lock");
        for (const char* program : {GAME_EXECUTABLE, EDITOR_EXECUTABLE}) {
            GameRun second = Second(program);
            EXPECT_EQ(second.status, 3) << second.log;
            EXPECT_TRUE(second.Logged("is in use (another game or editor is playing on it)")) << second.log;
            EXPECT_FALSE(second.Logged("Scene loaded")) << second.log;
        }
        EXPECT_TRUE(first.WaitForOutput("Map_02 built", 60)) << first.output();
        first.Signal(SIGTERM);
        EXPECT_EQ(first.Wait().status, 128 + SIGTERM);
        OpenStore();
        EXPECT_EQ(PlayerPrefs::GetInt("GA-GoldCount", 0), 103) << "one win of map 1, credited once";
        EXPECT_EQ(PlayerPrefs::GetInt("GA-LevelIndex", 1), 2);
        PlayerPrefs::Close();
    }
}

// The editor shows the game's texts in Chinese; the folder-in-use message is the program's own and
// reads as the game's, in the player's language.
TEST_F(StoreStart, TheFolderInUseMessageReadsTheSameFromTheEditor) {
    StoreAtLevel(1);
    BackgroundProcess first({GAME_EXECUTABLE, "--headless", "--data", mData.string()});
    ASSERT_TRUE(first.WaitForOutput("Scene loaded: GameScene", 60)) << first.output();
    const struct {
        const char* language;
        const char* message;
    } cases[] = {
        {"en_US", "Goldshot is already running on this player's data"},
        {"zh_TW", "這個玩家的存檔已有一個遊戲在執行"},
    };
    for (const auto& c : cases) {
        for (const char* program : {GAME_EXECUTABLE, EDITOR_EXECUTABLE}) {
            SCOPED_TRACE(std::string(program) + " in " + c.language);
            GameRun second = Second(program, std::string("LANGUAGE=") + c.language);
            EXPECT_EQ(second.status, 3) << second.log;
            EXPECT_TRUE(second.Logged(std::string("; not starting: ") + c.message)) << second.log;
        }
    }
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait().status, 128 + SIGTERM);
}

// A folder where the store should be: no wait mends it, and the wait screen says so (not that it
// tries again) with the way to quit; nothing is written. Saves build/screenshots/store_folder.png.
TEST_F(StoreStart, AStoreThatIsAFolderIsToldAsSuch) {
    std::filesystem::create_directories(mData / "prefs.sqlite" / "inside");
    const auto shot = Screenshot("store_folder.png");
    GameRun run = Game(60, "", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.Logged("Scene loaded: StoreWaitScene")) << run.log;
    EXPECT_TRUE(run.Logged("cannot be read and no wait mends that")) << run.log;
    EXPECT_FALSE(run.Logged("is locked by another program")) << run.log;
    EXPECT_FALSE(run.Logged("Scene loaded: GameScene")) << run.log;
    ExpectPicture(shot, run);
    EXPECT_TRUE(std::filesystem::is_directory(mData / "prefs.sqlite" / "inside"));
    for (const char* side : {"prefs.sqlite-journal", "prefs.sqlite-wal"})
        EXPECT_FALSE(std::filesystem::exists(mData / side)) << side;
}

}  // namespace
