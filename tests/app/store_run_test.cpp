// Whole-game runs of the store and the process: a second game or the editor on a folder in use
// does not play on it; a store locked at the start is waited for on screen and the
// player's own progress played once it reads; a damaged store moved aside is told on screen;
// whatever a killed game left, a restart from a read-only folder plays the player's progress.
#include <csignal>
#include <fstream>
#include <memory>

#include "../engine/ScratchDisk.h"
#include "GameProcess.h"
#include "GameRunTest.h"
#include "StoreLock.h"
#include "support/CommittedStore.h"

namespace {

using engine::PlayerPrefs;

class StoreRun : public GameRunTest {
protected:
    // A player at level 6 with 500 gold whose lobby opens by itself.
    void PlayerWithProgress() {
        StoreAtLevel(6);
        OpenStore();
        PlayerPrefs::SetInt("GA-GoldCount", 500);
        PlayerPrefs::SetInt("GA-UnlockParkingController", 1);
        PlayerPrefs::Close();
    }
    std::vector<std::string> GameArgs(const std::string& program = GAME_EXECUTABLE) const {
        return {program, "--headless", "--data", mData.string()};
    }
};

TEST_F(StoreRun, ASecondGameOrTheEditorOnAFolderInUseDoesNotPlayOnIt) {
    PlayerWithProgress();
    BackgroundProcess first(GameArgs());
    ASSERT_TRUE(first.WaitForOutput("board loaded", 60)) << first.output().substr(0, 6000);
    for (const char* program : {GAME_EXECUTABLE, EDITOR_EXECUTABLE}) {
        SCOPED_TRACE(program);
        GameRun second = RunCommand("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + std::string(program) +
                                    "' --headless --frames 30 --data '" + mData.string() + "'");
        EXPECT_EQ(second.status, 3) << second.log;
        EXPECT_TRUE(second.Logged("is in use (another game or editor is playing on it)")) << second.log;
        EXPECT_FALSE(second.Logged("Scene loaded")) << second.log;
    }
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait().status, 128 + SIGTERM);
    GameRun again = Game(30);  // the folder is free once the first game has ended
    EXPECT_EQ(again.status, 0) << again.log;
    OpenStore();
    EXPECT_EQ(PlayerPrefs::GetInt("GA-GoldCount", 0), 500);
}

// Held at the start: the player sees the wait screen (no new game behind it), and the game goes
// on with the player's own level and gold once the other program lets go.
TEST_F(StoreRun, AStoreLockedPastTheWaitIsPlayedOnceItReads) {
    PlayerWithProgress();
    StoreLock other(mData / "prefs.sqlite");
    BackgroundProcess game(GameArgs(), {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_TRUE(game.WaitForOutput("cannot be read", 40)) << game.output();
    EXPECT_TRUE(game.WaitForOutput("Scene loaded: StoreWaitScene", 10)) << game.output();
    EXPECT_TRUE(game.WaitForOutput("waiting for it on screen", 10)) << game.output();
    const std::string& log = game.output();
    EXPECT_LT(log.find("reading the settings store"), log.find("is locked by another program; waiting for it on screen"));
    EXPECT_EQ(log.find("store wiped once"), std::string::npos) << log;
    other.Release();
    ASSERT_TRUE(game.WaitForOutput("board loaded", 60)) << game.output();
    EXPECT_TRUE(game.output().find("is read at last") != std::string::npos);
    game.Signal(SIGTERM);
    GameRun run = game.Wait();
    EXPECT_EQ(run.status, 128 + SIGTERM) << run.log;
    EXPECT_FALSE(run.Logged("store wiped once")) << run.log;
    OpenStore();
    EXPECT_EQ(PlayerPrefs::GetInt("GA-LevelIndex", 1), 6);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-GoldCount", 0), 500);
    EXPECT_TRUE(PlayerPrefs::HasKey("offline_earning_time")) << "the run saved once it had read";
}

// What the player sees while the store is held: the message and the way out.
TEST_F(StoreRun, TheWaitScreenSaysWhyAndOffersToQuit) {
    PlayerWithProgress();
    StoreLock other(mData / "prefs.sqlite");
    const auto shot = Screenshot("store_wait.png");
    GameRun run = Game(30, "", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.Logged("Scene loaded: StoreWaitScene")) << run.log;
    ExpectPicture(shot, run);
    other.Release();
    OpenStore();
    EXPECT_EQ(PlayerPrefs::GetInt("GA-GoldCount", 0), 500) << "nothing was written while it could not be read";
}

// A damaged store is moved aside (as before) and the player is told, not left to find a new game.
TEST_F(StoreRun, ADamagedStoreMovedAsideIsToldOnScreen) {
    std::ofstream(mData / "prefs.sqlite", std::ios::binary)
        << "this is not a database, but it is long enough to look like a header......";
    const auto shot = Screenshot("store_moved_aside.png");
    GameRun run = Game(150, "", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.Logged("moved aside to")) << run.log;
    EXPECT_TRUE(run.Logged("Notice: Damaged save kept aside")) << run.log;
    ExpectPicture(shot, run);
}

// A game killed at any moment of its writes, restarted from a folder that has become read-only
// (a full or failing card remounted, a backup restored read-only): the player's own progress is
// played, the player is told nothing can be saved, and the run's changes are written once the
// folder can be written again.
class ReadOnlyRestart : public StoreRun, public ::testing::WithParamInterface<testing_support::KilledAt> {
protected:
    void TearDown() override {
        PlayerPrefs::Close();
        disk.reset();
        StoreRun::TearDown();
    }
    std::unique_ptr<ScratchDisk> disk;
};

TEST_P(ReadOnlyRestart, PlaysThePlayersProgressAndWritesItOnceItCan) {
    PlayerWithProgress();
    disk = std::make_unique<ScratchDisk>(mData / "disk", 4 << 20);
    if (!disk->ok()) GTEST_SKIP() << disk->why();
    const bool seen = testing_support::LeaveKilled(mData, disk->folder(), GetParam(),
                                                   "UPDATE prefs SET ivalue = 503 WHERE key = 'GA-GoldCount'");
    ASSERT_TRUE(disk->SetReadOnly(true));
    BackgroundProcess game({GAME_EXECUTABLE, "--headless", "--data", disk->folder().string()},
                           {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_TRUE(game.WaitForOutput("board loaded", 60)) << game.output();
    EXPECT_TRUE(game.WaitForOutput("Notice: Cannot save progress now", 30)) << game.output();
    ASSERT_TRUE(disk->SetReadOnly(false));
    game.Signal(SIGTERM);
    GameRun run = game.Wait();
    EXPECT_EQ(run.status, 128 + SIGTERM) << run.log;
    EXPECT_FALSE(run.Logged("cannot be read")) << run.log;
    EXPECT_FALSE(run.Logged("StoreWaitScene")) << run.log;
    EXPECT_FALSE(run.Logged("store wiped once")) << run.log;
    PlayerPrefs::Open(disk->folder() / "prefs.sqlite");
    EXPECT_EQ(PlayerPrefs::GetInt("GA-LevelIndex", 1), 6);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-GoldCount", 0), seen ? 503 : 500);
    EXPECT_TRUE(PlayerPrefs::HasKey("offline_earning_time")) << "the run's own changes, written at its quit";
}

std::string KilledName(const ::testing::TestParamInfo<testing_support::KilledAt>& info) {
    const char* names[] = {"InAWrite", "EmptyLog", "LogHeaderOnly", "LogWithFrames", "LogWithFramesNoIndex"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Killed, ReadOnlyRestart,
                         ::testing::Values(testing_support::KilledAt::InAWrite, testing_support::KilledAt::EmptyLog,
                                           testing_support::KilledAt::LogHeaderOnly,
                                           testing_support::KilledAt::LogWithFrames,
                                           testing_support::KilledAt::LogWithFramesNoIndex),
                         KilledName);

}  // namespace
