// Ctrl-C, SIGTERM and SIGHUP end a running game through its quit path, headless or in a window: the
// quit calls run (the lobby stores when the player left) and the store is written. SIGKILL,
// which no program can catch, shows what the quit path saves. While the store is held locked at
// the start, the wait screen answers a signal or its Quit button at once and writes nothing.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <thread>

#include "GameProcess.h"
#include "GameRunTest.h"
#include "StoreLock.h"

namespace {

using engine::PlayerPrefs;

constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr const char* kMesaDriver = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so";

class QuitSignal : public GameRunTest {
protected:
    void TearDown() override {
        if (mServer) {
            mServer->Signal(SIGTERM);
            mServer->Wait(10);
        }
        GameRunTest::TearDown();
    }
    // An X server of the test's own for the windowed run (scripts/setup installs Xvfb).
    std::string Display() {
        if (mDisplay.empty() && ::access(kXvfb, X_OK) == 0) {
            // Its complaints go elsewhere: only the display number it picks comes on the output (a
            // display taken by another server makes it say so before it moves on to the next).
            mServer = std::make_unique<BackgroundProcess>(std::vector<std::string>{
                "/bin/sh", "-c", std::string("exec ").append(kXvfb).append(" -displayfd 1 -nolisten tcp -screen 0 640x480x24 2>/dev/null")});
            if (mServer->WaitForOutput("\n", 20)) mDisplay = ":" + mServer->output().substr(0, mServer->output().find('\n'));
        }
        return mDisplay;
    }
    // The windowed run's environment (headless: none).
    std::vector<std::pair<std::string, std::string>> Environment(bool headless) {
        if (headless) return {};
        // Mesa's driver stays loaded to the end (the X11 path unloads it before the leak
        // report at exit, which could then not name it for tests/lsan.supp).
        return {{"DISPLAY", Display()}, {"SDL_VIDEODRIVER", "x11"}, {"LD_PRELOAD", kMesaDriver}};
    }
    std::unique_ptr<BackgroundProcess> mServer;
    std::string mDisplay;
};

using Clock = std::chrono::steady_clock;
double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

TEST_F(QuitSignal, EndsTheRunThroughItsQuitPath) {
    const struct {
        int signal;
        bool headless, quitPath;
    } cases[] = {{SIGINT, true, true},  {SIGTERM, true, true},  {SIGINT, false, true},
                 {SIGKILL, true, false}, {SIGHUP, true, true}};  // (a killed game leaves its folder free)
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.headless ? ", headless" : ", in a window"));
        StoreAtLevel(6);
        OpenStore();
        PlayerPrefs::SetInt("GA-UnlockParkingController", 1);  // the lobby opens by itself
        PlayerPrefs::Close();
        std::vector<std::string> args{GAME_EXECUTABLE, "--data", mData.string()};
        if (c.headless) args.push_back("--headless");
        else ASSERT_FALSE(Display().empty()) << "no X server for the windowed run";
        BackgroundProcess game(args, Environment(c.headless));
        if (!game.WaitForOutput("board loaded", 60)) {
            game.Signal(SIGKILL);
            FAIL() << game.Wait().log;
        }
        game.Signal(c.signal);
        ProcessRun run = game.Wait();
        EXPECT_EQ(run.status, 128 + c.signal) << run.log;
        EXPECT_EQ(run.Logged("window context"), !c.headless) << run.log;
        EXPECT_EQ(run.Logged("; quitting"), c.quitPath) << run.log;
        EXPECT_EQ(run.Logged("stopped after"), c.quitPath) << run.log;
        OpenStore();
        EXPECT_EQ(PlayerPrefs::HasKey("offline_earning_time"), c.quitPath);
        PlayerPrefs::DeleteAll();
        PlayerPrefs::Close();
    }
}

// Another program holds the store from before the start to the end: the wait screen is up from
// the start (where the whole lock wait once passed with nothing drawn), a SIGTERM 3 s in, or a tap
// on its Quit button, ends the run at once, and nothing is written over the player's progress.
TEST_F(QuitSignal, TheWaitForALockedStoreAnswersAtOnce) {
    const auto quitTap = mData.parent_path() / ("quit_tap_" + std::to_string(::getpid()) + ".txt");
    std::ofstream(quitTap) << "0.5  tap 50% 36.5%   # the wait screen's Quit button\n";
    const struct {
        const char* name;
        bool headless, tap;
    } cases[] = {{"SIGTERM, headless", true, false}, {"SIGTERM, in a window", false, false},
                 {"Quit tapped, headless", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreAtLevel(6);
        OpenStore();
        PlayerPrefs::SetInt("GA-GoldCount", 500);
        PlayerPrefs::Close();
        StoreLock other(mData / "prefs.sqlite");
        std::vector<std::string> args{GAME_EXECUTABLE, "--data", mData.string()};
        if (c.headless) args.push_back("--headless");
        else ASSERT_FALSE(Display().empty()) << "no X server for the windowed run";
        if (c.tap) args.insert(args.end(), {"--input", quitTap.string()});
        const auto start = Clock::now();
        BackgroundProcess game(args, Environment(c.headless));
        ProcessRun run;
        if (c.tap) {
            run = game.Wait();
            EXPECT_EQ(run.status, 0) << run.log;
            EXPECT_TRUE(run.Logged("The player quits before the settings store could be read")) << run.log;
            EXPECT_LT(SecondsSince(start), 8.0) << "answered before a 10 s wait would end\n" << run.log;
        } else {
            std::this_thread::sleep_until(start + std::chrono::seconds(3));
            game.Signal(SIGTERM);
            const auto signalled = Clock::now();
            run = game.Wait();
            EXPECT_LT(SecondsSince(signalled), 4.0) << "answered well before a 10 s wait would end\n" << run.log;
            EXPECT_EQ(run.status, 128 + SIGTERM) << run.log;
            EXPECT_TRUE(run.Logged("; quitting")) << run.log;
        }
        EXPECT_TRUE(run.Logged("waiting for it on screen")) << run.log;
        EXPECT_LT(run.log.find("Scene loaded: StoreWaitScene"), run.log.find("stopped after")) << run.log;
        EXPECT_FALSE(run.Logged("Scene loaded: GameScene")) << run.log;
        other.Release();
        OpenStore();
        EXPECT_EQ(PlayerPrefs::GetInt("GA-GoldCount", 0), 500);
        EXPECT_FALSE(PlayerPrefs::HasKey("offline_earning_time")) << "nothing was written";
        PlayerPrefs::Close();
    }
    std::filesystem::remove(quitTap);
}

}  // namespace
