#include "app/common/QuitSignals.h"

#include <csignal>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SdlLibrary.h"

namespace app {
namespace {

volatile std::sig_atomic_t gSignal = 0;

void OnSignal(int signal) { gSignal = signal; }

// Turns a received signal into a quit request at a frame boundary, where it is safe.
class QuitSignalSystem : public engine::EngineSystem {
public:
    std::string program;
    const char* SystemName() const override { return "QuitSignals"; }
    int Order() const override { return -1000; }
    void BeginFrame() override {
        if (!gSignal || mAsked) return;
        mAsked = true;
        engine::Log::Info(engine::Str(program, ": ", strsignal(gSignal), "; quitting"));
        engine::Application::Quit();
    }
    void OnReset() override { mAsked = false; }

private:
    bool mAsked = false;
};

}  // namespace

void WatchQuitSignals(const std::string& program) {
    engine::sdl::SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESETHAND;  // a second one is not caught
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);  // the terminal closed: the run saves as on any quit
    static QuitSignalSystem system;
    system.program = program;
    engine::Engine::Instance().AddSystem(&system);
}

int QuitSignal() { return gSignal; }

}  // namespace app
