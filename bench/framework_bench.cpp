// Framework costs: a timer pass over 10,000 timers, loading the thirteen tables, gun look-ups.
// Net heap growth over the measured passes comes from mallinfo2 (bytes in use).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "framework/TimerManager.h"
#include "framework/tables/AchievementTemplate.h"
#include "framework/tables/ConfigManager.h"
#include "framework/tables/DialTemplate.h"
#include "framework/tables/ExpTemplate.h"
#include "framework/tables/HellModeTemplate.h"
#include "framework/tables/MapTemplate.h"
#include "framework/tables/MessageTemplate.h"
#include "framework/tables/ModeTemplate.h"
#include "framework/tables/ParkingLevelTemplate.h"
#include "framework/tables/PrivilegeTemplate.h"
#include "framework/tables/SignInTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/SoundTemplate.h"
#include "framework/tables/StringTemplate.h"

using namespace engine;

namespace {

// Times the timer service, the loading of the data tables and look-ups in the gun table.
// FreshEngine resets the engine and points the resources at the game's own assets, which the
// tables are read from. The look-up benchmarks touch their table before the loop, so loading is
// measured in BM_LoadAllTables alone.
void FreshEngine() {
    Engine::Instance().Reset();
    Resources::SetRoot(GAME_SOURCE_DIR "/assets");
}

// Counts bytes in malloc's arenas; large blocks that malloc maps on their own are reported in
// another field.
size_t HeapInUse() { return mallinfo2().uordblks; }

// The timers hold a pointer to this object, so it must outlive them; TimerPass clears them before
// its Tick goes out of scope.
struct Tick {
    long count = 0;
    void Hit() { ++count; }
};

// 10,000 scheduled timers; `due` makes every one run on each pass.
void TimerPass(benchmark::State& state, bool due) {
    FreshEngine();
    TimerManager* tm = Singleton<TimerManager>::Instance();
    Tick tick;
    for (int i = 0; i < 10000; ++i) {
        if (due) tm->DoFrameLoop(0, 1, Handler<>(&tick, &Tick::Hit));
        else tm->DoLoop(1000000 + i, 1000, Handler<>(&tick, &Tick::Hit));
    }
    // One pass before the first heap reading, so growth on the first run is left out.
    tm->AdvanceTime();
    size_t before = HeapInUse();
    for (auto _ : state) tm->AdvanceTime();
    // Both readings become doubles before the subtraction, since a heap that shrank would wrap
    // around in size_t: 1000 - 1200 has to give -200.
    state.counters["heap_growth_bytes"] = static_cast<double>(HeapInUse()) - static_cast<double>(before);
    state.counters["timers"] = static_cast<double>(tm->scheduledCount());
    benchmark::DoNotOptimize(tick.count);
    tm->ClearAllTimer();
}
void BM_TimerPass10000Waiting(benchmark::State& state) { TimerPass(state, false); }
void BM_TimerPass10000Due(benchmark::State& state) { TimerPass(state, true); }
BENCHMARK(BM_TimerPass10000Waiting);
BENCHMARK(BM_TimerPass10000Due);

void BM_LoadAllTables(benchmark::State& state) {
    FreshEngine();
    for (auto _ : state) {
        // Drops the loaded tables, so the Dic calls below load them again in every iteration.
        ConfigManager::Reset();
        size_t rows = AchievementTemplate::Dic().size() + DialTemplate::Dic().size() + ExpTemplate::Dic().size() +
                      HellModeTemplate::Dic().size() + MapTemplate::Dic().size() + MessageTemplate::Dic().size() +
                      ModeTemplate::Dic().size() + ParkingLevelTemplate::Dic().size() +
                      PrivilegeTemplate::Dic().size() + SignInTemplate::Dic().size() + SkinTemplate::Dic().size() +
                      SoundTemplate::Dic().size() + StringTemplate::Dic().size();
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_LoadAllTables)->Unit(benchmark::kMillisecond);

void BM_GunTem10000(benchmark::State& state) {
    FreshEngine();
    std::vector<std::string> keys;
    for (auto* g : SkinTemplate::Lis()) keys.push_back(g->key);
    // A key taken from no row. It also keeps the list from being empty, so the modulo below never
    // divides by zero.
    keys.push_back("9999");
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) benchmark::DoNotOptimize(SkinTemplate::Tem(keys[static_cast<size_t>(i) % keys.size()]));
    }
}
BENCHMARK(BM_GunTem10000)->Unit(benchmark::kMicrosecond);

void BM_GunLis10000(benchmark::State& state) {
    FreshEngine();
    // Called for its effect alone: the table is loaded before the clock starts.
    SkinTemplate::Dic();
    for (auto _ : state) {
        // Cycles through the arguments 1000 to 1049, 200 times each per iteration.
        for (int i = 0; i < 10000; ++i) benchmark::DoNotOptimize(SkinTemplate::Lis(1000 + i % 50));
    }
}
BENCHMARK(BM_GunLis10000)->Unit(benchmark::kMicrosecond);

}  // namespace
