/*
 * Measures each frame between BeginFrame and EndFrame on the clock and in the thread's CPU time,
 * and keeps the slowest one and the first that ends in the game scene. A constructor function
 * notes the program's start before that, as the zero point for the game scene's figure.
 * WatchFrames and StopWatchingFrames work on one shared static object, which must be added to the
 * engine before the loop and is read after it.
 */
#include "app/common/SlowestFrame.h"

#include <time.h>

#include <chrono>

#include "engine/Engine.h"

namespace app {
namespace {

// The default clock counts only the calling thread; another clock id widens that to the process.
// Seconds and nanoseconds are joined into milliseconds: 2 s and 500000 ns give 2000.5.
double CpuMs(clockid_t clock = CLOCK_THREAD_CPUTIME_ID) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

constexpr const char* kGameScene = "GameScene";

// Taken before the other static set-up of the program. The loading of the libraries comes
// before it, on the one thread there is then and without waits: its CPU time stands for its time
// on the clock.
std::chrono::steady_clock::time_point gProcessStart;
// Starts from a constant, so the static set-up that runs after NoteProcessStart does not overwrite
// the value stored there.
double gCpuBeforeStart = 0;
__attribute__((constructor(101))) void NoteProcessStart() {
    gProcessStart = std::chrono::steady_clock::now();
    gCpuBeforeStart = CpuMs();
}

// Last in every phase: a frame runs from this one's BeginFrame (the scene loads come after it)
// to its EndFrame (after the drawing).
class FrameWatch : public engine::EngineSystem {
public:
    const char* SystemName() const override { return "FrameWatch"; }
    int Order() const override { return 1 << 20; }
    void BeginFrame() override {
        start = std::chrono::steady_clock::now();
        cpuStart = CpuMs();
        commitsStart = engine::PlayerPrefs::CommitCount();
    }
    void EndFrame() override {
        const auto now = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - start).count();
        ++frame;
        // Frames count from 1, so 0 means that no frame has ended in the game scene yet. This
        // stands above the early return below, as the first game frame need not be the slowest.
        if (gameFrame == 0)
            if (const engine::Scene* s = engine::SceneManager::GetActiveScene(); s && s->name() == kGameScene) {
                gameFrame = frame;
                // With 30 ms of CPU used before the start was noted and 400 ms on the clock since,
                // this gives 430. The CPU clocks below already include the early part, so nothing
                // is added to them.
                gameFrameAtMs = gCpuBeforeStart + std::chrono::duration<double, std::milli>(now - gProcessStart).count();
                gameFrameCpuMs = CpuMs();
                gameFrameAllCpuMs = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
                gameFrameMs = ms;
                gameFrameOwnCpuMs = CpuMs() - cpuStart;
            }
        // The start value of -1 lets the first frame in; on a tie the earlier frame stays.
        if (ms <= slowestMs) return;
        slowestMs = ms;
        slowestCpuMs = CpuMs() - cpuStart;
        slowestFrame = frame;
        slowestCommits = engine::PlayerPrefs::CommitCount() - commitsStart;
    }

    std::chrono::steady_clock::time_point start;
    double cpuStart = 0;
    int commitsStart = 0;
    int frame = 0;
    double slowestMs = -1, slowestCpuMs = 0;
    int slowestFrame = 0, slowestCommits = 0;
    int gameFrame = 0;
    double gameFrameAtMs = 0, gameFrameCpuMs = 0, gameFrameAllCpuMs = 0, gameFrameMs = 0, gameFrameOwnCpuMs = 0;
};

FrameWatch& watch() {
    static FrameWatch w;
    return w;
}

}  // namespace

void WatchFrames() { engine::Engine::Instance().AddSystem(&watch()); }

void StopWatchingFrames(const std::string& program) {
    FrameWatch& w = watch();
    engine::Engine::Instance().RemoveSystem(&w);
    // Without a finished frame the slowest time is still -1, which would make no sense in the log.
    if (w.frame == 0) return;
    engine::Log::Info(engine::Str(program, ": the slowest frame was frame ", w.slowestFrame, " of ", w.frame, ": ",
                                  w.slowestMs, " ms (", w.slowestCpuMs, " ms of CPU), ", w.slowestCommits,
                                  " store commits"));
    if (w.gameFrame > 0)
        engine::Log::Info(engine::Str(program, ": the first game frame was frame ", w.gameFrame, ", ended ",
                                      w.gameFrameAtMs, " ms after the process started (", w.gameFrameCpuMs,
                                      " ms of the main thread's CPU, ", w.gameFrameAllCpuMs,
                                      " ms with the other threads'); the frame itself ", w.gameFrameMs, " ms (", w.gameFrameOwnCpuMs,
                                      " ms of CPU)"));
}

}  // namespace app
