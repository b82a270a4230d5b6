// One frame of the busiest campaign map (map 100: a decoy boss behind a shield with four moving
// unlock pieces, walls and bombs on tracks) while the minigun fires at its own rate over the
// targets, with the heap allocations of a frame; and a frame of a pig level of five pigs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/support/SceneRun.h"
#include "engine/Engine.h"
#include "framework/PoolManager.h"
#include "framework/Singleton.h"
#include "gameplay/GameScene.h"
#include "gameplay/MapConfigFile.h"
#include "gameplay/objects/ObjectShield.h"
#include "gameplay/objects/ObjectTargetController.h"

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

size_t ObjectsBelow(const SceneObject& o) {
    size_t n = 1;
    for (const auto& child : o.children()) n += ObjectsBelow(*child);
    return n;
}

// A map of about `range(0)` scene objects built as the game builds one (each level object taken
// from the pool with its map line, map 50's lines over and over, every object started and in
// the physics world after the frames that follow), then taken down: the time of each, per
// scene object, should stay flat as the map grows.
void BM_MapLoad(benchmark::State& state) {
    bench_support::CampaignUnderFire campaign(1, bench_support::Fire::None);
    std::string from;
    const auto text = MapConfigFile::LoadMapText("", "MapData/MapConfig/", "Map_50", &from);
    const auto lines = text ? MapConfigFile::ParseRoot(MapConfigFile::DecryptText(*text), from) : std::nullopt;
    if (!campaign.error().empty() || !lines) {
        state.SkipWithError("map 50 did not load");
        return;
    }
    // The kinds the map builder pools, by map line name.
    const std::pair<const char*, const char*> kinds[] = {{MapConfigFile::kObstacle, "Object/Object_Obstacle"},
                                                        {MapConfigFile::kGoldTarget, "Object/Object_GoldTarget"},
                                                        {MapConfigFile::kTarget, "Object/Object_Target"},
                                                        {MapConfigFile::kBoss, "Object/Object_Boss"}};
    auto* pool = Singleton<PoolManager>::Instance();
    const size_t wanted = static_cast<size_t>(state.range(0));
    double loadMs = 0, unloadMs = 0;
    size_t objects = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        SceneObject* root = SceneObject::Create("ObjParent");
        size_t made = 1;
        for (size_t i = 0; made < wanted && i < 100 * wanted; ++i) {
            const auto& line = (*lines)[i % lines->size()];
            const std::string name = MapConfigFile::MemberText(line, "name", "");
            for (const auto& [kind, path] : kinds) {
                if (name != kind) continue;
                SceneObject* obj = pool->CreatePool(path, PoolType::Object, &root->transform());
                if (!obj) continue;
                made += ObjectsBelow(*obj);
                if (auto* controller = obj->GetComponent<ObjectTargetController>()) controller->Json_LineData = line;
            }
        }
        for (int f = 0; f < 3; ++f) bench_support::SceneRun::Frame();
        const auto built = std::chrono::steady_clock::now();
        objects = ObjectsBelow(*root);
        DestroyImmediate(root);
        bench_support::SceneRun::Frame();
        const auto end = std::chrono::steady_clock::now();
        loadMs += std::chrono::duration<double, std::milli>(built - start).count();
        unloadMs += std::chrono::duration<double, std::milli>(end - built).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["load_ms"] = loadMs / n;
    state.counters["unload_ms"] = unloadMs / n;
    state.counters["load_us_per_object"] = 1000.0 * loadMs / n / static_cast<double>(objects);
}
BENCHMARK(BM_MapLoad)->ArgName("objects")->Arg(1000)->Arg(3000)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
