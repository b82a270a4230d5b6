// Engine core costs: one frame of many components, instantiating a template, reading the first
// game scene's JSON documents, store writes.
// Heap allocations are counted by the bench support library's operator new.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "bench/support/AllocationCounter.h"
#include "engine/Engine.h"
#include "engine/core/JsonParse.h"

using namespace engine;

namespace {

// Measures the engine core in six benchmarks: frames of many components, repeating calls with
// coroutines, template instantiation, JSON reading and store writes. Five of them begin with
// FreshEngine, which resets the engine so that objects left by one do not weigh on the next; the
// JSON reading works on plain strings and skips it. The frame benchmarks fill the scene with one
// of the three component classes, run three ticks to settle it, then time Tick alone. The template
// and store files go into the folder from BenchFolder, which the store benchmark, registered last,
// removes.
class BenchSpinner : public Component {
    COMPONENT(BenchSpinner)
public:
    int value = 0;
    void Deserialize(const nlohmann::json& f, TemplateContext& ctx) override {
        value = f.value("value", 0);
        // The template's root and the innermost object of each branch have no peer, so Resolve
        // gets a null JSON value for them.
        ctx.Resolve(f.value("peer", nlohmann::json()), [this](SceneObject* o) { peer = o; });
    }
    void Update() override { ++value; }
    Ref<SceneObject> peer;
};
REGISTER_COMPONENT(BenchSpinner);

// A delayed call by name every frame and a routine that waits a frame, round after round.
class BenchWaiter : public Component {
public:
    int calls = 0;
    void Awake() override {
        RegisterMethod("Tick", &BenchWaiter::Tick);
        // The interval is half the 1/60 s tick used here, so a call falls due in every frame.
        InvokeRepeating("Tick", 0.0f, 1.0f / 120.0f);
        StartRoutine(EveryFrame());
    }
    void Tick() { ++calls; }
    // Never returns by itself: each pass suspends until the next frame, counts once and suspends
    // again.
    Routine EveryFrame() {
        for (;;) {
            co_await NextFrame();
            ++calls;
        }
    }
};

// The lambda fills the static on the first call, so the folder is created once and later calls
// return the same path. The process id in the name keeps two runs at the same time apart.
std::filesystem::path BenchFolder() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("goldshot-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

void FreshEngine() {
    Log::SetEcho(false);
    Application::SetPersistentDataPath(BenchFolder() / "data");
    Engine::Instance().Reset();
}

void BM_Frame10000Components(benchmark::State& state) {
    FreshEngine();
    const int count = 10000;
    for (int i = 0; i < count; ++i) SceneObject::Create("o")->AddComponent<BenchSpinner>();
    for (int i = 0; i < 3; ++i) Engine::Instance().Tick(1.0 / 60.0);  // Start calls, first-use growth
    // Read after the warm-up ticks, so making the objects and their first frames stay out of the
    // per-frame count.
    const long before = alloc_count::ThisThread().allocations;
    for (auto _ : state) Engine::Instance().Tick(1.0 / 60.0);
    const long allocations = alloc_count::ThisThread().allocations - before;
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocations) / state.iterations());
    // The rate divides the total by the measured time and kInvert turns it over, which leaves
    // seconds per component. With 100 iterations in 5 ms, 1,000,000 / 0.005 s is 200,000,000 a
    // second, inverted 5e-9 s, or 5 ns.
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Engine::Instance().Reset();
}
BENCHMARK(BM_Frame10000Components)->Unit(benchmark::kMicrosecond);

// Each object moved by its own update at the frame's speed, the common case of a game object;
// under callgrind (--benchmark_filter=BM_Frame10000MovedObjects) the instructions per object
// updated are the frame's divided by 10,000.
class BenchMover : public Component {
public:
    // Adds the frame's seconds to y, so an object rises one unit per second of engine time.
    void Update() override { transform().SetLocalPosition(transform().localPosition() + Vector3(0, Time::deltaTime(), 0)); }
};

void BM_Frame10000MovedObjects(benchmark::State& state) {
    FreshEngine();
    const int count = 10000;
    for (int i = 0; i < count; ++i) SceneObject::Create("o")->AddComponent<BenchMover>();
    for (int i = 0; i < 3; ++i) Engine::Instance().Tick(1.0 / 60.0);
    for (auto _ : state) Engine::Instance().Tick(1.0 / 60.0);
    state.counters["ns_per_object"] = benchmark::Counter(static_cast<double>(state.iterations()) * count,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Engine::Instance().Reset();
}
BENCHMARK(BM_Frame10000MovedObjects)->Unit(benchmark::kMicrosecond);

// Each waiter brings one repeating call and one routine, so a frame has 1,000 of both to serve.
void BM_Frame1000InvokesAndRoutines(benchmark::State& state) {
    FreshEngine();
    const int count = 1000;
    for (int i = 0; i < count; ++i) SceneObject::Create("w")->AddComponent<BenchWaiter>();
    for (int i = 0; i < 3; ++i) Engine::Instance().Tick(1.0 / 60.0);
    const long before = alloc_count::ThisThread().allocations;
    for (auto _ : state) Engine::Instance().Tick(1.0 / 60.0);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(alloc_count::ThisThread().allocations - before) / state.iterations());
    Engine::Instance().Reset();
}
BENCHMARK(BM_Frame1000InvokesAndRoutines)->Unit(benchmark::kMicrosecond);

void BM_Instantiate50ObjectTemplate(benchmark::State& state) {
    FreshEngine();
    // A root with 7 branches of 7 objects: 50 objects, each with a component and a reference.
    nlohmann::json root = {{"name", "Root"}, {"components", {{{"type", "BenchSpinner"}, {"value", 1}}}}};
    // A branch is a chain, not a fan: b0 holds n0, which holds n1, and so on down to n5.
    for (int b = 0; b < 7; ++b) {
        nlohmann::json branch = {{"name", "b" + std::to_string(b)}, {"transform", {{"position", {b, 0, 0}}}}};
        nlohmann::json* parent = &branch;
        for (int d = 0; d < 6; ++d) {
            (*parent)["components"] = {{{"type", "BenchSpinner"}, {"peer", "b" + std::to_string(b)}}};
            (*parent)["children"] = {{{"name", "n" + std::to_string(d)}}};
            // Steps down to the child just written. The pointer stays valid because later writes
            // go inside that child and never resize the array that holds it.
            parent = &(*parent)["children"][0];
        }
        (*parent)["components"] = {{{"type", "BenchSpinner"}}};
        // Copies the branch, so it has to come after the whole chain is filled in.
        root["children"].push_back(branch);
    }
    // The temporary stream closes at the end of this statement, so the file is written out before
    // Instantiate reads it.
    std::ofstream(BenchFolder() / "Bench.prefab.json") << root.dump();
    Resources::SetRoot(BenchFolder());
    // One copy is made before timing, to stop early if the template does not load and to count its
    // objects.
    SceneObject* probe = Resources::Instantiate("Bench");
    if (!probe) {
        state.SkipWithError("template did not load");
        return;
    }
    int objects = 0;
    std::vector<SceneObject*> all;
    probe->CollectSubtree(all);
    objects = static_cast<int>(all.size());
    DestroyImmediate(probe);
    for (auto _ : state) {
        SceneObject* o = Resources::Instantiate("Bench");
        benchmark::DoNotOptimize(o);
        // Destroying the copy stays off the clock, but happens in every round so that copies do
        // not pile up.
        state.PauseTiming();
        DestroyImmediate(o);
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
    Engine::Instance().Reset();
}
BENCHMARK(BM_Instantiate50ObjectTemplate)->Unit(benchmark::kMicrosecond);

// The largest documents the first game scene reads (its scenery, a target, the game's UI and
// settings), parsed by the engine's reader (0) or by nlohmann's parser (1).
void BM_ReadFirstSceneJson(benchmark::State& state) {
    std::vector<std::string> texts;
    for (const char* file : {"Entities/Prefabs/Map/map_1.prefab.json", "Entities/Prefabs/target/base/target01.prefab.json",
                             "UI/Game.json", "GameSetting.json"}) {
        std::ifstream in(std::filesystem::path(GAME_SOURCE_DIR) / "assets" / file, std::ios::binary);
        texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A file that cannot be opened also reads as an empty string, so this one test catches
        // both a missing and an empty document.
        if (texts.back().empty()) {
            state.SkipWithError("a document is missing");
            return;
        }
    }
    size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& text : texts) {
            std::string why;
            if (state.range(0) == 0) benchmark::DoNotOptimize(ParseJson(text, why));
            else benchmark::DoNotOptimize(nlohmann::json::parse(text));
            // Summed over all iterations, because SetBytesProcessed takes the total and derives
            // bytes per second from it.
            bytes += text.size();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ReadFirstSceneJson)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Store100WritesAndSave(benchmark::State& state) {
    FreshEngine();
    const auto file = BenchFolder() / "bench-prefs.sqlite";
    PlayerPrefs::Open(file);
    int round = 0;
    for (auto _ : state) {
        // The keys repeat while the values change: int_3 is 3 in round 0 and 4 in round 1. The
        // store gains no keys after the first round, yet each write brings a new value.
        for (int i = 0; i < 50; ++i) PlayerPrefs::SetInt("int_" + std::to_string(i), round + i);
        for (int i = 0; i < 50; ++i) PlayerPrefs::SetString("text_" + std::to_string(i), "value " + std::to_string(round));
        PlayerPrefs::Save();
        ++round;
    }
    // The store is closed before its file is deleted with the folder.
    PlayerPrefs::Close();
    std::filesystem::remove_all(BenchFolder());
}
BENCHMARK(BM_Store100WritesAndSave)->Unit(benchmark::kMicrosecond);

}  // namespace
