// The parking lobby: one frame of a full board of twelve earning guns with their income pop-ups
// (and the income tick every 4 s), and one save of that board.
#include <benchmark/benchmark.h>

#include "bench/support/SceneRun.h"
#include "lobby/ParkingController.h"

namespace {

void BM_LobbyFrameTwelveGunsEarning(benchmark::State& state) {
    bench_support::LobbyRun run;
    if (!run.lobby()) {
        state.SkipWithError("the lobby did not come up");
        return;
    }
    bench_support::FrameRecord record(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) record.Measure([] { bench_support::LobbyRun::Frame(); });
    state.counters["p50_us"] = record.PercentileMicros(50);
    state.counters["p99_us"] = record.PercentileMicros(99);
    state.counters["allocs_per_frame"] = record.allocationsPerFrame();
}
BENCHMARK(BM_LobbyFrameTwelveGunsEarning)->Unit(benchmark::kMicrosecond);

void BM_LobbyBoardSave(benchmark::State& state) {
    bench_support::LobbyRun run;
    if (!run.lobby()) {
        state.SkipWithError("the lobby did not come up");
        return;
    }
    for (auto _ : state) run.lobby()->SaveGame();
}
BENCHMARK(BM_LobbyBoardSave)->Unit(benchmark::kMicrosecond);

}  // namespace
