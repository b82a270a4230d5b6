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
    const long before = alloc_count::ThisThread().allocations;
    for (auto _ : state) bench_support::LobbyRun::Frame();
    state.counters["allocs_per_frame"] = benchmark::Counter(
        static_cast<double>(alloc_count::ThisThread().allocations - before) / static_cast<double>(state.iterations()));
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
