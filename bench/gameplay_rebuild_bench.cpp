// Every campaign map built in play, after the one before it, as the game builds the next map: the
// last map's objects rest in the pool as new ones and the next map takes those of the same kinds.
// An iteration builds each map file once, in campaign order (a map's first play: its objects of
// load level 0), with the frames in which its objects start. Under scripts/bench-instructions an
// iteration's instructions over "maps" are a map's:
//   BM_CampaignMapBuiltAfterTheLast  the whole of it: the old map rested, the build, its store
//                                    commit and the 3 frames in which its objects start
//   BM_CampaignMapOwnLoad            the map's own load alone: InitOject up to its store commit
//                                    (the old map rested, the file read, decrypted and parsed, the
//                                    level objects taken and hooked); the commit, held and written
//                                    after as it would have been, and the frames run uncounted
// Each reports the heap calls and the median time on the clock of what it counts, and the maps.
// BM_CampaignMapTwoAfterMapOne: map 2 coming up after map 1 is won (the only count under
// callgrind), with the heap calls of its parts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define GAME_CALLGRIND_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#else
#define GAME_CALLGRIND_TOGGLE() ((void)0)
#endif

#include "bench/support/SceneRun.h"
#include "engine/services/PlayerPrefs.h"
#include "framework/tables/MapTemplate.h"
#include "gameplay/GameScene.h"

using namespace engine;

namespace {

constexpr int kStartFrames = 3;  // its objects started, their models loaded and ready

// Under callgrind, while one lives, only what runs inside Count is counted.
class CountedOnly {
public:
    CountedOnly() { GAME_CALLGRIND_TOGGLE(); }
    ~CountedOnly() { GAME_CALLGRIND_TOGGLE(); }
    CountedOnly(const CountedOnly&) = delete;
    CountedOnly& operator=(const CountedOnly&) = delete;
    template <typename F>
    static void Count(F&& work) {
        GAME_CALLGRIND_TOGGLE();
        work();
        GAME_CALLGRIND_TOGGLE();
    }
};

enum class Counted { Whole, OwnLoad };

void BuildEveryMapAfterTheLast(benchmark::State& state, Counted counted) {
    bench_support::CampaignUnderFire campaign(1, bench_support::Fire::None);
    GameScene* scene = campaign.scene();
    const std::vector<MapTemplate*> rows = bench_support::CampaignMapsOncePerFile();
    if (!campaign.error().empty() || !scene || rows.empty()) {
        state.SkipWithError("the campaign did not come up");
        return;
    }
    long calls = 0;
    std::vector<double> ms;
    for (auto _ : state) {
        std::optional<CountedOnly> only;
        if (counted == Counted::OwnLoad) only.emplace();
        for (MapTemplate* row : rows) {
            scene->Lis_NowMapTemp[0] = row;
            scene->NowMapIndex = 0;
            PlayerPrefs::DeleteKey("LoadMap-" + row->MapConfigName);
            std::optional<PlayerPrefs::SaveTogether> held;
            if (counted == Counted::OwnLoad) held.emplace("GameScene::InitOject");
            const alloc_count::Totals before = alloc_count::ThisThread();
            const auto start = std::chrono::steady_clock::now();
            if (counted == Counted::OwnLoad) {
                CountedOnly::Count([scene] { scene->InitOject(); });
            } else {
                scene->InitOject();
                for (int f = 0; f < kStartFrames; ++f) bench_support::SceneRun::Frame();
            }
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            calls += alloc_count::ThisThread().allocations - before.allocations;
            if (counted == Counted::OwnLoad) {
                held.reset();
                for (int f = 0; f < kStartFrames; ++f) bench_support::SceneRun::Frame();
            }
        }
    }
    const double builds = static_cast<double>(state.iterations()) * static_cast<double>(rows.size());
    std::nth_element(ms.begin(), ms.begin() + static_cast<long>(ms.size() / 2), ms.end());
    state.counters["maps"] = static_cast<double>(rows.size());
    state.counters["heap_calls_per_map"] = static_cast<double>(calls) / builds;
    state.counters["median_ms_per_map"] = ms[ms.size() / 2];
}

void BM_CampaignMapBuiltAfterTheLast(benchmark::State& state) { BuildEveryMapAfterTheLast(state, Counted::Whole); }
BENCHMARK(BM_CampaignMapBuiltAfterTheLast)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_CampaignMapOwnLoad(benchmark::State& state) { BuildEveryMapAfterTheLast(state, Counted::OwnLoad); }
BENCHMARK(BM_CampaignMapOwnLoad)->Iterations(3)->Unit(benchmark::kMillisecond);

// Campaign map 2 after map 1 is won, as play brings it once the camera has moved on: the level's
// end (OnEndLevel: the home screen and the aiming layer made anew, the map built) and the frames
// in which its objects start. Map 2 has a target model and a level object map 1 lacks: their
// templates are read and their first objects built. Only those are counted under callgrind. One
// iteration, run alone, is a run's first map 2: caches kept across runs make later ones cheaper.
void BM_CampaignMapTwoAfterMapOne(benchmark::State& state) {
    constexpr int kFrames = 5;
    long ending = 0, frames = 0;
    for (auto _ : state) {
        CountedOnly only;
        state.PauseTiming();
        auto campaign = std::make_unique<bench_support::CampaignUnderFire>(1, bench_support::Fire::None);
        GameScene* scene = campaign->scene();
        if (!campaign->error().empty() || !scene) {
            state.SkipWithError("the campaign did not come up");
            return;
        }
        for (int f = 0; f < kFrames; ++f) campaign->Frame();
        state.ResumeTiming();
        const alloc_count::Totals before = alloc_count::ThisThread();
        CountedOnly::Count([&] {
            scene->NowMapIndex = 1;
            scene->OnEndLevel();
        });
        const alloc_count::Totals ended = alloc_count::ThisThread();
        CountedOnly::Count([&] {
            for (int f = 0; f < kFrames; ++f) campaign->Frame();
        });
        ending += ended.allocations - before.allocations;
        frames += alloc_count::ThisThread().allocations - ended.allocations;
        state.PauseTiming();
        campaign.reset();
        state.ResumeTiming();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["heap_calls"] = static_cast<double>(ending + frames) / n;
    state.counters["heap_calls_level_end"] = static_cast<double>(ending) / n;  // panels made, map built
    state.counters["heap_calls_start_frames"] = static_cast<double>(frames) / n;
}
BENCHMARK(BM_CampaignMapTwoAfterMapOne)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
