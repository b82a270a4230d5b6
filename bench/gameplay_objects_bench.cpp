// One frame of the busiest campaign map (map 100: a decoy boss behind a shield with four moving
// unlock pieces, walls and bombs on tracks) while the minigun fires at its own rate over the
// targets, with the heap allocations of a frame; and a frame of a pig level of five pigs.
#include <benchmark/benchmark.h>

#include "bench/support/SceneRun.h"
#include "engine/Engine.h"
#include "gameplay/GameScene.h"
#include "gameplay/objects/ObjectShield.h"

using namespace engine;

namespace {

template <typename F>
void Frames(benchmark::State& state, F&& frame) {
    bench_support::FrameRecord record(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) record.Measure(frame);
    state.counters["p50_us"] = record.PercentileMicros(50);
    state.counters["p99_us"] = record.PercentileMicros(99);
    state.counters["allocs_per_frame"] = record.allocationsPerFrame();
}

void BM_BusiestMapFrameUnderAutomaticFire(benchmark::State& state) {
    bench_support::CampaignUnderFire map(100, bench_support::Fire::AtTheGunsRate);
    GameScene* scene = map.scene();
    if (!map.error().empty() || !scene->Tran_ObjParent ||
        !scene->Tran_ObjParent->gameObject().GetComponentInChildren<ObjectShield>()) {
        state.SkipWithError("map 100 did not come up with its shield");
        return;
    }
    map.WarmUp();
    Frames(state, [&] { map.Frame(); });
    state.counters["objects"] = static_cast<double>(scene->Tran_ObjParent->childCount());
}
BENCHMARK(BM_BusiestMapFrameUnderAutomaticFire)->Unit(benchmark::kMicrosecond);

// Five golden pigs flying and bouncing (map 97), nothing fired: the pigs' own cost per frame.
void BM_PigLevelFrame(benchmark::State& state) {
    bench_support::CampaignUnderFire map(97, bench_support::Fire::None);
    if (!map.error().empty() || map.scene()->Lis_ObjectGoldenPig.size() != 5) {
        state.SkipWithError("map 97 did not come up with its five pigs");
        return;
    }
    Frames(state, [&] { map.Frame(); });
}
BENCHMARK(BM_PigLevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
