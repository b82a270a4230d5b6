// Ctrl-C, SIGTERM and SIGHUP end a running game through its quit path, headless or in a window: the
// quit calls run (the lobby stores when the player left) and the store is written. SIGKILL,
// which no program can catch, shows what the quit path saves.
#include <unistd.h>

#include <csignal>
#include <memory>

#include "GameProcess.h"
#include "GameRunTest.h"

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
    std::unique_ptr<BackgroundProcess> mServer;
    std::string mDisplay;
};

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
        std::vector<std::pair<std::string, std::string>> environment;
        if (c.headless) {
            args.push_back("--headless");
        } else {
            ASSERT_FALSE(Display().empty()) << "no X server for the windowed run";
            // Mesa's driver stays loaded to the end (the X11 path unloads it before the leak
            // report at exit, which could then not name it for tests/lsan.supp).
            environment = {{"DISPLAY", Display()}, {"SDL_VIDEODRIVER", "x11"}, {"LD_PRELOAD", kMesaDriver}};
        }
        BackgroundProcess game(args, environment);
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

}  // namespace
