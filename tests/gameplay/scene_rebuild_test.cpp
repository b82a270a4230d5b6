// A map built again in play (a retry, a gun change, the next map of the same kinds) takes its
// level objects and their models from the pool, where they rested as new when the last map went:
// the build and its objects' start make fewer than 100 heap calls, the store's commit included,
// and the map comes up as it did.
#include <gtest/gtest.h>

#include <ostream>

#include "bench/support/SceneRun.h"
#include "engine/core/AddressSanitizer.h"
#include "gameplay/GameScene.h"
#include "gameplay/objects/BrokenControl.h"
#include "gameplay/objects/Obstacle.h"

namespace {

constexpr long kRebuildHeapCalls = 100;

class SceneRebuild : public ::testing::TestWithParam<int> {};

TEST_P(SceneRebuild, AMapBuiltAgainTakesItsObjectsFromThePool) {
    bench_support::CampaignUnderFire run(GetParam(), bench_support::Fire::None);
    ASSERT_TRUE(run.error().empty()) << run.error();
    GameScene* scene = run.scene();
    ASSERT_NE(scene, nullptr);
    for (int i = 0; i < 5; ++i) run.Frame();
    const size_t targets = scene->Lis_BrokenControl.size();
    const size_t walls = scene->Lis_ObjectControl.size();
    ASSERT_GT(targets, 0u);
    // Its first target broken: a broken object rests as new too.
    if (BrokenControl* first = scene->Lis_BrokenControl.front().get()) {
        ASSERT_TRUE(first->CanBreakToPieces(first->transform().position()));
        first->DelayBroken(QelApplication::TapticImpactType::Heavy);
    }
    for (int i = 0; i < 30; ++i) run.Frame();

    const alloc_count::Totals before = alloc_count::ThisThread();
    scene->InitOject();
    for (int i = 0; i < 5; ++i) run.Frame();  // its objects started, their models loaded
    const long calls = alloc_count::ThisThread().allocations - before.allocations;
    if (!engine::kAddressSanitizer) {
        EXPECT_LT(calls, kRebuildHeapCalls) << "map " << GetParam() << " built again";
    }
    EXPECT_EQ(scene->Lis_BrokenControl.size(), targets);
    EXPECT_EQ(scene->Lis_ObjectControl.size(), walls);
    for (const auto& target : scene->Lis_BrokenControl) {
        ASSERT_NE(target.get(), nullptr);
        EXPECT_FALSE(target->IsBroken) << "whole again";
    }
}

// Plain targets, a brick wall and a pitfall, and the busiest map (a boss, walls, pitfalls).
INSTANTIATE_TEST_SUITE_P(Maps, SceneRebuild, ::testing::Values(1, 3, 4, 50),
                         [](const auto& info) { return "map_" + std::to_string(info.param); });

}  // namespace
