// One frame of a Bounty round at its cap of live objects, all crossing the screen, with ten
// bullets in flight to the curtain (a new one whenever one lands): its time, percentiles and
// heap allocations.
#include <benchmark/benchmark.h>

#include "bench/support/SceneRun.h"
#include "gameplay/GameScene.h"

namespace {

void BM_BountyFrameAtTheCapWithBulletsInFlight(benchmark::State& state) {
    bench_support::BountyUnderFire bounty;
    if (!bounty.error().empty()) {
        state.SkipWithError(bounty.error().c_str());
        return;
    }
    bounty.WarmUp();
    bench_support::FrameRecord record(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) record.Measure([&] { bounty.Frame(); });
    state.counters["p50_us"] = record.PercentileMicros(50);
    state.counters["p99_us"] = record.PercentileMicros(99);
    state.counters["allocs_per_frame"] = record.allocationsPerFrame();
    state.counters["live_objects"] = static_cast<double>(bounty.scene()->Lis_Obj.size());
}
BENCHMARK(BM_BountyFrameAtTheCapWithBulletsInFlight)->Unit(benchmark::kMicrosecond);

}  // namespace
