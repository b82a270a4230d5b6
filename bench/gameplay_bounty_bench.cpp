// One frame of a Bounty round at its cap of live objects, all crossing the screen, with ten
// bullets in flight: its time, percentiles and heap allocations. Argument 0: the bullets were
// fired over the curtain and fly on; 1: the trigger is held at the curtain, a new bullet
// whenever one lands (the shots' own work counted in).
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/support/SceneRun.h"
#include "framework/tables/ModeTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "gameplay/GameScene.h"
#include "gameplay/GameSetting.h"
#include "gameplay/objects/Warhead.h"

using namespace engine;

namespace {
constexpr int kInFlight = 10;
constexpr int kCap = 20;

int InFlight(const GameScene& scene) {
    return static_cast<int>(std::count_if(scene.Lis_Warhead.begin(), scene.Lis_Warhead.end(), [](const Ref<Warhead>& w) {
        const Warhead* b = w.get();
        return b && b->gameObject().activeSelf() && !b->IsLoseEfficacy;
    }));
}

// A round that neither ends nor thins out: a far target, a long clock, crossings of an hour.
void EndlessRound() {
    GameSetting* setting = GameSetting::Instance();
    setting->AllPigTime = 1 << 20;
    GameSetting::BountyModeInfo step;
    step.MaxScore = 1 << 30;
    step.TargetbCount = kCap;
    step.TargetSpeed = {3600, 3600};
    for (auto& level : setting->BountyModeLevelInfos) {
        level.AllScore = 1 << 30;
        level.BountyModeInfos = {step};
    }
}

void BountyFrame(benchmark::State& state) {
    bench_support::SceneRun run("GameScene");
    EndlessRound();
    for (int i = 0; i < 5; ++i) bench_support::SceneRun::Frame();
    GameScene* scene = GameScene::instance.get();
    ModeTemplate* bounty = ModeTemplate::Tem(std::string(GameScene::kBountyModeKey));
    if (!scene || !bounty || !scene->Obj_Muzzle || !scene->Obj_SightTager || !SkinTemplate::Tem("1005")) {
        state.SkipWithError("the game scene did not come up");
        GameSetting::Unload();
        return;
    }
    scene->OnClickSelectModel(bounty, 6);
    for (int i = 0; i < 60 * 16 && static_cast<int>(scene->Lis_Obj.size()) < kCap; ++i) bench_support::SceneRun::Frame();
    if (static_cast<int>(scene->Lis_Obj.size()) < kCap) {
        state.SkipWithError("the round did not fill up");
        GameSetting::Unload();
        return;
    }
    scene->SkinTemp = SkinTemplate::Tem("1005");
    // Above the lanes: onto the curtain, or over it into the open.
    const bool firing = state.range(0) != 0;
    scene->Obj_SightTager->transform().SetPosition(scene->Obj_Muzzle->transform().position() +
                                                   (firing ? Vector3(0, 30, 60) : Vector3(0, 400, 60)));
    while (InFlight(*scene) < kInFlight) scene->OnTouchFire(0);
    auto frame = [scene, firing] {
        while (firing && InFlight(*scene) < kInFlight) scene->OnTouchFire(0);
        bench_support::SceneRun::Frame();
    };
    for (int i = 0; i < 240; ++i) frame();
    bench_support::FrameRecord record(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) record.Measure(frame);
    state.counters["p50_us"] = record.PercentileMicros(50);
    state.counters["p99_us"] = record.PercentileMicros(99);
    state.counters["allocs_per_frame"] = record.allocationsPerFrame();
    state.counters["live_objects"] = static_cast<double>(scene->Lis_Obj.size());
    state.counters["bullets_in_flight"] = InFlight(*scene);
    GameSetting::Unload();
}
BENCHMARK(BountyFrame)->Name("BM_BountyFrameAtTheCapWithBulletsInFlight")->ArgName("firing")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
