// One frame of a campaign map under automatic fire: the scene, its targets, the pooled bullets
// (ten in flight, a new one whenever one stops), cartridges and the timers they start: the first
// map and map 50 (a boss, bricks, pitfalls and moving targets), Hell mode the same way, and a
// Bounty round at its cap of objects. Besides the mean, each frame is timed on its own for the
// percentiles, and its heap allocations counted. And drawing one frame of the first map in each
// scenery, with its allocations.
#include <benchmark/benchmark.h>

#include "bench/support/SceneRun.h"
#include "engine/Engine.h"
#include "engine/core/Screen.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "gameplay/GameScene.h"

using namespace engine;

namespace {

// Steady frames of a shooting scene: each timed for the percentiles, its allocations counted.
void SteadyFrames(benchmark::State& state, bench_support::ShootingScene& shooting) {
    if (!shooting.error().empty()) {
        state.SkipWithError(shooting.error().c_str());
        return;
    }
    shooting.WarmUp(bench_support::ShootingScene::kSteadyPoolFrames);
    bench_support::FrameRecord record(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) record.Measure([&] { shooting.Frame(); });
    state.counters["p50_us"] = record.PercentileMicros(50);
    state.counters["p90_us"] = record.PercentileMicros(90);
    state.counters["p99_us"] = record.PercentileMicros(99);
    state.counters["allocs_per_frame"] = record.allocationsPerFrame();
    state.counters["bytes_per_frame"] = record.bytesPerFrame();
    state.counters["pooled_bullets"] = static_cast<double>(shooting.pooledBullets());
}

// The scenery and its weather are drawn at random: each run here draws them from one seed, then
// sets the rain on or off (rain's particles are a frame's costliest effect).
constexpr unsigned kSceneSeed = 1;

void CampaignFrame(benchmark::State& state) {
    bench_support::SeedTheGame(kSceneSeed);
    bench_support::CampaignUnderFire campaign(static_cast<int>(state.range(0)));
    if (campaign.error().empty() && !campaign.SetRain(state.range(1) != 0)) {
        state.SkipWithError("the scenery has no rain");
        return;
    }
    SteadyFrames(state, campaign);
}
BENCHMARK(CampaignFrame)
    ->Name("BM_CampaignFrameUnderAutomaticFire")
    ->ArgNames({"map", "rain"})
    ->ArgsProduct({{1, 50}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

void BM_HellFrameUnderAutomaticFire(benchmark::State& state) {
    bench_support::HellUnderFire hell;
    SteadyFrames(state, hell);
}
BENCHMARK(BM_HellFrameUnderAutomaticFire)->Unit(benchmark::kMicrosecond);

// A Bounty round at its cap of live objects, all crossing the screen, the bullets flying to the
// curtain.
void BM_BountyFrameAtTheCapWithBulletsInFlight(benchmark::State& state) {
    bench_support::BountyUnderFire bounty;
    SteadyFrames(state, bounty);
    if (bounty.error().empty()) state.counters["live_objects"] = static_cast<double>(bounty.scene()->Lis_Obj.size());
}
BENCHMARK(BM_BountyFrameAtTheCapWithBulletsInFlight)->Unit(benchmark::kMicrosecond);

// Drawing one frame of the first campaign map in each scenery (the argument), with its HUD, at
// the window's 540 x 960 (off-screen, so on the machine's OpenGL).
void BM_DrawCampaignFrame(benchmark::State& state) {
    bench_support::DrawnFrames drawn;
    if (!drawn.ok()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    bench_support::SceneRun run("GameScene");
    for (int i = 0; i < 5; ++i) bench_support::SceneRun::Frame();
    GameScene* scene = GameScene::instance.get();
    if (!scene) {
        state.SkipWithError("the game scene did not come up");
        return;
    }
    const int scenery = static_cast<int>(state.range(0));
    if (scenery < 4) scene->BasicModeMapIndex = scenery;
    scene->ChangeMapByModel(scenery < 4 ? GameScene::GameMode::BasicMode
                                        : scenery == 4 ? GameScene::GameMode::BountyMode : GameScene::GameMode::HellMode);
    for (int i = 0; i < 30; ++i) bench_support::SceneRun::Frame();
    bench_support::FrameRecord record(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        record.Measure([] { RenderSystem::Instance().RenderFrame(); });
        Graphics::Finish();
    }
    state.counters["allocs_per_frame"] = record.allocationsPerFrame();
    state.counters["draw_calls"] = Graphics::stats().drawCalls;
    state.counters["triangles"] = Graphics::stats().triangles;
}
BENCHMARK(BM_DrawCampaignFrame)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace
