// Level editor costs: opening a big map (every object made with its list row; panels come at an
// object's first selection) and the frames after it, counted in map lines (one placed object
// each). A map of 3,000 lines is to open in under a second of CPU and idle in under 2 ms a frame;
// opening stays linear to 20,000 lines (under 7 s and 300 MB).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <filesystem>
#include <optional>
#include <string>

#include "bench/support/SceneRun.h"
#include "editor/EditMapEditor.h"
#include "editor/EditMapLis.h"
#include "engine/Engine.h"
#include "framework/tables/MapTemplate.h"
#include "gameplay/MapConfigFile.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The heap in use now, in MB (what a run before left free inside the heap does not count).
double HeapInUseMB() {
    const struct mallinfo2 heap = ::mallinfo2();
    return static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
}

// The most memory the process has held, in MB.
double PeakMB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A map of `count` map lines (targets in rows of 50), saved where the editor's list reads it.
void SaveBigMap(const fs::path& folder, int count) {
    MapConfigFile::MapDocument doc;
    for (int i = 0; i < count; ++i) {
        MapConfigFile::MapLine line;
        line.objname = "target01";
        line.linepos = {static_cast<float>(i % 50) * 0.5f - 12, static_cast<float>(i / 50) * 0.5f - 6};
        doc.objects.push_back(line);
    }
    std::string error;
    fs::create_directories(folder / "MapConfig");
    MapConfigFile::WriteFile(folder / "MapConfig" / "Map_01.json", doc, error);
}

// From the tap on the list's row to the end of the map's first `frames` frames.
void OpenBigMap(benchmark::State& state, int frames) {
    const int count = static_cast<int>(state.range(0));
    std::optional<bench_support::SceneRun> run;
    for (auto _ : state) {
        state.PauseTiming();
        run.reset();
        run.emplace("EditScene");
        bench_support::SceneRun::Frame();
        const fs::path folder = Application::persistentDataPath() / "maps";
        SaveBigMap(folder, count);
        EditMapLis* list = SceneObject::FindObjectOfType<EditMapLis>(true);
        list->OnEndEditPath(folder.string());
        const double before = HeapInUseMB();
        state.ResumeTiming();

        list->SelectLevel(MapTemplate::Tem("1"));
        for (int i = 0; i < frames; ++i) bench_support::SceneRun::Frame();

        state.PauseTiming();
        EditMapEditor* editor = SceneObject::FindObjectOfType<EditMapEditor>(true);
        state.counters["objects"] = editor ? static_cast<double>(editor->Lis_TagerData.size()) : 0;
        state.counters["opened_mb"] = HeapInUseMB() - before;
        state.counters["peak_mb"] = PeakMB();
        state.ResumeTiming();
    }
}  // the last scene goes down outside the timed loop
void BM_EditorOpensABigMap(benchmark::State& state) { OpenBigMap(state, 2); }
void BM_EditorOpensABigMapAndRuns200Frames(benchmark::State& state) { OpenBigMap(state, 200); }

// The frames of an open 3,000-line map left alone, once it has settled.
void BM_EditorFrameWithABigMapOpen(benchmark::State& state) {
    bench_support::SceneRun run("EditScene");
    bench_support::SceneRun::Frame();
    const fs::path folder = Application::persistentDataPath() / "maps";
    SaveBigMap(folder, static_cast<int>(state.range(0)));
    EditMapLis* list = SceneObject::FindObjectOfType<EditMapLis>(true);
    list->OnEndEditPath(folder.string());
    list->SelectLevel(MapTemplate::Tem("1"));
    for (int i = 0; i < 300; ++i) bench_support::SceneRun::Frame();
    bench_support::FrameRecord record(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) record.Measure([] { bench_support::SceneRun::Frame(); });
    state.counters["p50_us"] = record.PercentileMicros(50);
    state.counters["p99_us"] = record.PercentileMicros(99);
    state.counters["allocs_per_frame"] = record.allocationsPerFrame();
}

}  // namespace

BENCHMARK(BM_EditorFrameWithABigMapOpen)->ArgName("map_lines")->Arg(3000)->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK(BM_EditorOpensABigMap)
    ->ArgName("map_lines")
    ->Arg(3000)
    ->Arg(6000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_EditorOpensABigMapAndRuns200Frames)->ArgName("map_lines")->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(1);
