// Every campaign map built in play, after the one before it, as the game builds the next map: the
// last map's objects rest in the pool as new ones and the next map takes those of the same kinds.
// An iteration builds each map file once, in campaign order (a map's first play: its objects of
// load level 0), with the frames in which its objects start; reported are the heap calls of a
// map's build with those frames (its store commit included), its median time on the clock, and
// the maps. Under scripts/bench-instructions an iteration's instructions over "maps" are a map's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/support/SceneRun.h"
#include "engine/services/PlayerPrefs.h"
#include "framework/tables/MapTemplate.h"
#include "gameplay/GameScene.h"

using namespace engine;

namespace {

void BM_CampaignMapBuiltAfterTheLast(benchmark::State& state) {
    bench_support::CampaignUnderFire campaign(1, bench_support::Fire::None);
    GameScene* scene = campaign.scene();
    const std::vector<MapTemplate*> rows = bench_support::CampaignMapsOncePerFile();
    if (!campaign.error().empty() || !scene || rows.empty()) {
        state.SkipWithError("the campaign did not come up");
        return;
    }
    constexpr int kStartFrames = 3;  // its objects started, their models loaded and ready
    long calls = 0;
    std::vector<double> ms;
    for (auto _ : state) {
        for (MapTemplate* row : rows) {
            scene->Lis_NowMapTemp[0] = row;
            scene->NowMapIndex = 0;
            PlayerPrefs::DeleteKey("LoadMap-" + row->MapConfigName);
            const alloc_count::Totals before = alloc_count::ThisThread();
            const auto start = std::chrono::steady_clock::now();
            scene->InitOject();
            for (int f = 0; f < kStartFrames; ++f) bench_support::SceneRun::Frame();
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            calls += alloc_count::ThisThread().allocations - before.allocations;
        }
    }
    const double builds = static_cast<double>(state.iterations()) * static_cast<double>(rows.size());
    std::nth_element(ms.begin(), ms.begin() + static_cast<long>(ms.size() / 2), ms.end());
    state.counters["maps"] = static_cast<double>(rows.size());
    state.counters["heap_calls_per_map"] = static_cast<double>(calls) / builds;
    state.counters["median_ms_per_map"] = ms[ms.size() / 2];
}
BENCHMARK(BM_CampaignMapBuiltAfterTheLast)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
