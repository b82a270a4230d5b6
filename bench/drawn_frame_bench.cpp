// One whole frame of the game's busiest scenes drawn as in a window (off-screen, at the window's
// 540 x 960, so on the machine's OpenGL): campaign maps 50 and 100 and Hell mode under
// automatic fire, a Bounty round at its cap, and the lobby's board of twelve earning guns. Each
// frame is timed for the percentiles and its heap allocations counted (a steady frame makes none);
// the draw calls and triangles are those of the last frame, beside the most triangles any frame sent.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "bench/support/SceneRun.h"
#include "engine/render/Graphics.h"

using namespace engine;

namespace {

enum Scene { Map50, Map100, Hell, Bounty, Lobby };

void BM_DrawnFrame(benchmark::State& state, Scene scene) {
    bench_support::DrawnFrames drawn;
    if (!drawn.ok()) {
        state.SkipWithError(("no OpenGL context: " + drawn.why()).c_str());
        return;
    }
    std::unique_ptr<bench_support::ShootingScene> shooting;
    std::unique_ptr<bench_support::LobbyRun> lobby;
    switch (scene) {
    case Map50: shooting = std::make_unique<bench_support::CampaignUnderFire>(50); break;
    case Map100: shooting = std::make_unique<bench_support::CampaignUnderFire>(100, bench_support::Fire::AtTheGunsRate); break;
    case Hell: shooting = std::make_unique<bench_support::HellUnderFire>(); break;
    case Bounty: shooting = std::make_unique<bench_support::BountyUnderFire>(); break;
    case Lobby: lobby = std::make_unique<bench_support::LobbyRun>(); break;
    }
    if (shooting && !shooting->error().empty()) {
        state.SkipWithError(shooting->error().c_str());
        return;
    }
    if (lobby && !lobby->lobby()) {
        state.SkipWithError("the lobby did not come up");
        return;
    }
    auto frame = [&] {
        if (shooting) shooting->Frame();
        else bench_support::LobbyRun::Frame();
        Graphics::Finish();  // the GPU's part of the frame too
    };
    if (shooting) shooting->WarmUp();
    for (int i = 0; i < 60; ++i) frame();  // the drawing's own lists and glyphs
    bench_support::FrameRecord record(static_cast<size_t>(state.max_iterations));
    double mostTriangles = 0;
    for (auto _ : state) {
        record.Measure(frame);
        mostTriangles = std::max(mostTriangles, static_cast<double>(Graphics::stats().triangles));
    }
    state.counters["p50_us"] = record.PercentileMicros(50);
    state.counters["p99_us"] = record.PercentileMicros(99);
    state.counters["allocs_per_frame"] = record.allocationsPerFrame();
    state.counters["driver_allocs_per_frame"] = record.foreignAllocationsPerFrame();
    state.counters["draw_calls"] = Graphics::stats().drawCalls;
    state.counters["triangles"] = Graphics::stats().triangles;  // of the last frame
    state.counters["most_triangles"] = mostTriangles;             // of the frame that sent the most
}
BENCHMARK_CAPTURE(BM_DrawnFrame, map_50, Map50)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawnFrame, map_100, Map100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawnFrame, hell, Hell)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawnFrame, bounty_at_its_cap, Bounty)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawnFrame, lobby_twelve_guns, Lobby)->Unit(benchmark::kMillisecond);

}  // namespace
