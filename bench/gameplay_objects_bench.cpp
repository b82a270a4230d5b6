// One frame of the busiest campaign map (map 100: a decoy boss behind a shield with four moving
// unlock pieces, walls and bombs on tracks) while the minigun fires at its own rate over the
// targets, with the heap allocations of a frame, and with 10, 30 and 100 bullets in flight; a
// frame of a pig level of five pigs; and map loads, by map lines and over the campaign.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/support/SceneRun.h"
#include "engine/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "framework/QelUtils.h"
#include "framework/tables/MapTemplate.h"
#include "gameplay/GameScene.h"
#include "gameplay/GameSetting.h"
#include "gameplay/MapConfigFile.h"
#include "gameplay/objects/ObjectShield.h"
#include "gameplay/objects/Warhead.h"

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

// This thread's CPU time, in microseconds: what a frame cost itself, however busy the machine.
double ThreadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

// The value that p percent of `v` stay within (reordered); 0 for none.
double Percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(v.size())));
    return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

// The weather of a run: drawn as the game draws it, or set (with one scenery every run).
enum class Weather { AsDrawn, Dry, Rain };
// A scenery with rain, drawn from this seed.
constexpr unsigned kWeatherSeed = 1;

// Map 100 with `range(0)` bullets kept in flight (a new one whenever one stops; the spent ones
// rest for their 3 s before they go back to the pool): the frame should cost in proportion.

void BulletsInFlight(benchmark::State& state, Weather weather) {
    // The scenery is drawn at random too: a set weather comes with the same scenery each run.
    if (weather != Weather::AsDrawn) bench_support::SeedTheGame(kWeatherSeed);
    bench_support::CampaignUnderFire map(100);
    if (!map.error().empty()) {
        state.SkipWithError(map.error().c_str());
        return;
    }
    if (weather != Weather::AsDrawn && !map.SetRain(weather == Weather::Rain)) {
        state.SkipWithError("the scenery has no rain");
        return;
    }
    const int bullets = static_cast<int>(state.range(0));
    map.KeepInFlight(bullets);
    map.WarmUp();
    // The shots each frame fires (bullets fired together stop together and are fired again
    // together), counted before the frame's clock starts.
    GameScene* scene = map.scene();
    std::vector<int> shots;
    shots.reserve(static_cast<size_t>(state.max_iterations));
    bench_support::FrameRecord record(static_cast<size_t>(state.max_iterations));
    std::vector<double> cpu;
    cpu.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        state.PauseTiming();
        const auto flying = std::count_if(scene->Lis_Warhead.begin(), scene->Lis_Warhead.end(), [](const Ref<Warhead>& w) {
            const Warhead* b = w.get();
            return b && b->gameObject().activeSelf() && !b->IsLoseEfficacy;
        });
        shots.push_back(std::max(0, bullets - static_cast<int>(flying)));
        state.ResumeTiming();
        const double cpuBefore = ThreadCpuMicros();
        record.Measure([&] { map.Frame(); });
        cpu.push_back(ThreadCpuMicros() - cpuBefore);
    }
    state.counters["p50_us"] = record.PercentileMicros(50);
    state.counters["p99_us"] = record.PercentileMicros(99);
    state.counters["allocs_per_frame"] = record.allocationsPerFrame();
    // The same in this thread's CPU time: on a busy machine the clock also counts the time the
    // frame waited for a core.
    state.counters["p50_cpu_us"] = Percentile(cpu, 50);
    state.counters["p99_cpu_us"] = Percentile(cpu, 99);
    // The slowest 1 % of frames: how many shots each fired; and the 99th percentile of the
    // frames that fired none.
    std::vector<size_t> order(record.frames());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return record.FrameMicros(a) > record.FrameMicros(b); });
    const size_t slowest = std::max<size_t>(1, order.size() / 100);
    double slowShots = 0;
    for (size_t i = 0; i < slowest && i < order.size(); ++i) slowShots += shots[order[i]];
    state.counters["shots_in_slowest_1pc"] = slowShots / static_cast<double>(slowest);
    std::vector<double> quiet;
    for (size_t i = 0; i < record.frames(); ++i)
        if (shots[i] == 0) quiet.push_back(record.FrameMicros(i));
    std::sort(quiet.begin(), quiet.end());
    state.counters["p99_us_no_shot"] =
        quiet.empty() ? 0.0 : quiet[std::min(quiet.size() - 1, static_cast<size_t>(std::ceil(0.99 * static_cast<double>(quiet.size()))) - 1)];
    state.counters["frames_with_shots"] = static_cast<double>(record.frames() - quiet.size());
    state.counters["pooled_bullets"] = static_cast<double>(map.pooledBullets());
    // The scenery rains on one map in five, drawn at random: its particles cost a frame about as
    // much as ten bullets in flight, so runs with rain and without are told apart.
    const SceneObject* rain = scene->MapModel ? QelUtils::FindGameObjectByName(scene->MapModel.get(), "FX_Rain") : nullptr;
    state.counters["raining"] = rain && rain->activeInHierarchy() ? 1 : 0;
    state.counters["scenery"] = scene->MapIndex;
    btDiscreteDynamicsWorld& world = PhysicsWorld::Get().world();
    state.counters["world_objects"] = world.getNumCollisionObjects();
    state.counters["world_pairs"] = world.getPairCache()->getNumOverlappingPairs();
}

void BM_BusiestMapFrameWithBulletsInFlight(benchmark::State& state) { BulletsInFlight(state, Weather::AsDrawn); }
BENCHMARK(BM_BusiestMapFrameWithBulletsInFlight)
    ->ArgName("bullets")
    ->Arg(10)
    ->Arg(30)
    ->Arg(100)
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);

// The same with the weather set: dry or in the rain, on one scenery.
void BM_BulletsInFlightByWeather(benchmark::State& state) {
    BulletsInFlight(state, state.range(1) ? Weather::Rain : Weather::Dry);
}
BENCHMARK(BM_BulletsInFlightByWeather)
    ->ArgNames({"bullets", "rain"})
    ->ArgsProduct({{10, 30, 100}, {0, 1}})
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);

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

// A map of `range(0)` map lines, each a counted target, loaded as the game loads a map saved by
// the level editor (the play-test folder) and played until every object has started and readied
// its pieces, then taken down with the next map's build. The time per map line should stay flat
// as the map grows. The targets stand on a grid a target's width apart, as a real map's do.
void BM_MapLoad(benchmark::State& state) {
    bench_support::CampaignUnderFire campaign(1, bench_support::Fire::None);
    GameScene* scene = campaign.scene();
    MapTemplate* row = scene ? scene->Lis_NowMapTemp[0] : nullptr;
    if (!campaign.error().empty() || !row) {
        state.SkipWithError("the campaign did not come up");
        return;
    }
    const auto lines = static_cast<size_t>(state.range(0));
    const auto folder = std::filesystem::temp_directory_path() / ("goldshot-map-load-" + std::to_string(std::random_device()()));
    MapConfigFile::MapDocument doc;
    constexpr size_t kColumns = 100;
    constexpr float kSpacing = 3.0f;
    for (size_t i = 0; i < lines; ++i) {
        MapConfigFile::MapLine line;
        line.istarger = 1;
        line.objname = "target02";
        line.linepos = {kSpacing * static_cast<float>(i % kColumns), kSpacing * static_cast<float>(i / kColumns)};
        doc.objects.push_back(std::move(line));
    }
    std::string error;
    std::error_code ignored;
    std::filesystem::create_directories(folder / "MapConfig", ignored);
    if (!MapConfigFile::WriteFile(folder / "MapConfig" / (row->MapConfigName + ".json"), doc, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    PlayerPrefs::SetString(MapConfigFile::kEditorFolderKey, folder.string());
    GameSetting::Instance()->IsEdit = true;
    // Until every target has its model, its pieces are ready to join (two frames after the
    // model starts) and the physics world has kept room for them (at its next step).
    auto settle = [] {
        for (int f = 0; f < 6; ++f) bench_support::SceneRun::Frame();
    };
    auto load = [&] {
        scene->NowMapIndex = 0;
        PlayerPrefs::DeleteKey("LoadMap-" + row->MapConfigName);
        scene->InitOject();
    };
    using Clock = std::chrono::steady_clock;
    double loadMs = 0, unloadMs = 0, loadCpuMs = 0;
    size_t objects = 0;
    int targets = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const double cpuStart = ThreadCpuMicros();
        load();
        targets = scene->TargetCount;  // counted as built, then down to 0 as each registers
        settle();
        const auto built = Clock::now();
        loadCpuMs += (ThreadCpuMicros() - cpuStart) / 1000.0;
        if (scene->TargetCount != 0) targets = -1;
        objects = scene->Tran_ObjParent ? ObjectsBelow(scene->Tran_ObjParent->gameObject()) : 0;
        if (Transform* old = scene->Tran_ObjParent.get()) DestroyImmediate(&old->gameObject());
        scene->Tran_ObjParent = nullptr;
        bench_support::SceneRun::Frame();
        const auto end = Clock::now();
        loadMs += std::chrono::duration<double, std::milli>(built - start).count();
        unloadMs += std::chrono::duration<double, std::milli>(end - built).count();
    }
    GameSetting::Instance()->IsEdit = false;
    std::filesystem::remove_all(folder, ignored);
    if (targets != static_cast<int>(lines)) state.SkipWithError("not every map line built and started its target");
    const double n = static_cast<double>(state.iterations());
    state.counters["scene_objects"] = static_cast<double>(objects);
    state.counters["load_ms"] = loadMs / n;
    state.counters["load_cpu_ms"] = loadCpuMs / n;  // this thread's CPU time: less of a busy machine's wait
    state.counters["unload_ms"] = unloadMs / n;
    state.counters["load_us_per_line"] = 1000.0 * loadMs / n / static_cast<double>(lines);
    state.counters["unload_us_per_line"] = 1000.0 * unloadMs / n / static_cast<double>(lines);
}
BENCHMARK(BM_MapLoad)
    ->ArgName("map_lines")
    ->Arg(300)
    ->Arg(3000)
    ->Arg(10000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The median of `v` (reordered).
double Median(std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Every campaign map (each map file once) built as the game builds it when the map comes up (its
// first play: the objects of load level 0), then the frame in which its objects start; the old
// map goes before the clock runs. Each map's time is its median over the iterations; reported
// are the median and the worst over the maps: of the build alone (the objects' shells, before
// their models load) and of the build with its frame, on the clock (with the store's sync to
// disk) and in this thread's CPU time; and of the build's own work and its store commit apart
// (the build's save is held until its work is done, then written as it would have been).
void BM_CampaignMapLoad(benchmark::State& state) {
    bench_support::CampaignUnderFire campaign(1, bench_support::Fire::None);
    GameScene* scene = campaign.scene();
    const std::vector<MapTemplate*> rows = bench_support::CampaignMapsOncePerFile();
    if (!campaign.error().empty() || rows.empty()) {
        state.SkipWithError("the campaign did not come up");
        return;
    }
    using Clock = std::chrono::steady_clock;
    auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
    };
    std::vector<std::vector<double>> build(rows.size()), wall(rows.size()), cpu(rows.size());
    std::vector<std::vector<double>> own(rows.size()), ownCpu(rows.size()), commit(rows.size()), commitCpu(rows.size());
    for (auto _ : state) {
        for (size_t i = 0; i < rows.size(); ++i) {
            if (Transform* old = scene->Tran_ObjParent.get()) DestroyImmediate(&old->gameObject());
            scene->Tran_ObjParent = nullptr;
            scene->Lis_NowMapTemp[0] = rows[i];
            scene->NowMapIndex = 0;
            PlayerPrefs::DeleteKey("LoadMap-" + rows[i]->MapConfigName);
            const auto start = Clock::now();
            const double cpuStart = cpuMs();
            auto held = std::make_optional<PlayerPrefs::SaveTogether>("GameScene::InitOject");
            scene->InitOject();
            const auto built = Clock::now();
            const double cpuBuilt = cpuMs();
            held.reset();
            own[i].push_back(std::chrono::duration<double, std::milli>(built - start).count());
            ownCpu[i].push_back(cpuBuilt - cpuStart);
            commit[i].push_back(std::chrono::duration<double, std::milli>(Clock::now() - built).count());
            commitCpu[i].push_back(cpuMs() - cpuBuilt);
            build[i].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            bench_support::SceneRun::Frame();
            cpu[i].push_back(cpuMs() - cpuStart);
            wall[i].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    auto report = [&](std::vector<std::vector<double>>& times, const std::string& what) {
        std::vector<double> medians;
        size_t worst = 0;
        for (size_t i = 0; i < times.size(); ++i) {
            medians.push_back(Median(times[i]));
            if (medians[i] > medians[worst]) worst = i;
        }
        const std::string& name = rows[worst]->MapConfigName;
        state.counters[what + "worst_ms"] = medians[worst];
        state.counters[what + "worst_map"] = std::atof(name.substr(name.rfind('_') + 1).c_str());
        state.counters[what + "median_ms"] = Median(medians);
    };
    report(build, "build_");
    report(own, "own_build_");
    report(ownCpu, "own_build_cpu_");
    report(commit, "commit_");
    report(commitCpu, "commit_cpu_");
    report(wall, "");
    report(cpu, "cpu_");
    state.counters["maps"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_CampaignMapLoad)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
