#include "app/common/SlowestFrame.h"

#include <time.h>

#include <chrono>

#include "engine/Engine.h"

namespace app {
namespace {

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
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
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++frame;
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
    if (w.frame == 0) return;
    engine::Log::Info(engine::Str(program, ": the slowest frame was frame ", w.slowestFrame, " of ", w.frame, ": ",
                                  w.slowestMs, " ms (", w.slowestCpuMs, " ms of CPU), ", w.slowestCommits,
                                  " store commits"));
}

}  // namespace app
