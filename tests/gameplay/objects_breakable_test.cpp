// Breakable models (chunks coming loose near an impact, one break per model) and coins.
#include <gtest/gtest.h>

#include "archive/GameArchives.h"
#include "gameplay/objects/BrokenControl.h"
#include "gameplay/objects/Gold.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// A model of three chunks along x at -1, 0 and 1, its intact box over all of them.
struct Breakable {
    SceneObject* root;
    BrokenControl* control;
    FracturedObject* fractured;
    BoxCollider* intact;
    // Index i is the chunk built at local x = i - 1, so chunks[2] is the one at x = 1.
    std::vector<FracturedChunk*> chunks;
};

// The chunks are in place before the FracturedObject and BrokenControl join the root, and the
// first frame is left to the caller. At the default position the chunk centres are (-1, 5, 0), (0,
// 5, 0) and (1, 5, 0) in the world, which the hit points below are measured against.
Breakable MakeBreakable(Vector3 at = {0, 5, 0}) {
    Breakable b{};
    b.root = SceneObject::Create("Model");
    b.root->transform().SetPosition(at);
    b.intact = b.root->AddComponent<BoxCollider>();
    b.intact->size = {3, 1, 1};
    for (float x : {-1.0f, 0.0f, 1.0f}) {
        auto* c = SceneObject::Create("Chunk", b.root);
        c->transform().SetLocalPosition({x, 0, 0});
        // Boxes 0.9 wide set 1 apart leave a gap of 0.1, so a freed chunk does not start out
        // touching its neighbour.
        c->AddComponent<BoxCollider>()->size = {0.9f, 0.9f, 0.9f};
        b.chunks.push_back(c->AddComponent<FracturedChunk>());
    }
    b.fractured = b.root->AddComponent<FracturedObject>();
    b.control = b.root->AddComponent<BrokenControl>();
    return b;
}

class ObjBreakableTest : public testing_support::EngineTest {};

// The hit at x = 1.1 is 0.1 from chunk 2, 1.1 from chunk 1 and 2.1 from chunk 0. CanBreakToPieces
// is more than a question: it stores the chunk it picked in sFracturedChunk, so it comes before
// DelayBroken.
TEST_F(ObjBreakableTest, ImpactFreesOnlyChunksNearTheHitAndResetPutsThemBack) {
    Breakable b = MakeBreakable();
    Frames(1);
    ASSERT_TRUE(b.control->CanBreakToPieces(Vector3{1.1f, 5, 0}));
    EXPECT_EQ(b.control->sFracturedChunk.get(), b.chunks[2]);

    b.control->DelayBroken(QelApplication::TapticImpactType::Heavy);
    EXPECT_FALSE(b.intact->enabled());  // stops being hit at once
    EXPECT_FALSE(b.chunks[0]->IsDetached());
    EXPECT_FALSE(b.chunks[1]->IsDetached());
    EXPECT_TRUE(b.chunks[2]->IsDetached());

    Frames(30);
    EXPECT_LT(b.chunks[2]->position().y, 4.5f);  // falls under physics
    EXPECT_FLOAT_EQ(b.chunks[0]->position().y, 5.0f);
    EXPECT_FLOAT_EQ(b.chunks[1]->position().y, 5.0f);

    b.fractured->ResetChunks();
    Frames(2);
    EXPECT_TRUE(b.intact->enabled());
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(b.chunks[i]->IsDetached());
        // i - 1.0f gives -1, 0 and 1, the local places from MakeBreakable; the fallen chunk must
        // be back there too.
        EXPECT_NEAR(Vector3::Distance(b.chunks[i]->transform().localPosition(), {i - 1.0f, 0, 0}), 0.0f, 1e-4f);
    }
}

TEST_F(ObjBreakableTest, BrokenModelIgnoresASecondImpactAndRaisesItsEventOnce) {
    Breakable b = MakeBreakable();
    auto* effect = SceneObject::Create("Effect", b.root);
    // Starts inactive so that finding it active later proves the break switched it on.
    effect->SetActive(false);
    b.control->lis_Effect.emplace_back(effect);
    int raised = 0;
    b.control->ED_OnPieces += [&](FracturedObject* f, BrokenControl* c) {
        EXPECT_EQ(f, b.fractured);
        EXPECT_EQ(c, b.control);
        ++raised;
    };
    Frames(1);
    ASSERT_TRUE(b.control->CanBreakToPieces(Vector3{0, 5, 0}));
    b.control->DelayBroken(QelApplication::TapticImpactType::Heavy);
    // This point is the exact centre of chunk 0, still attached, so the refusal comes from the
    // model being broken already and not from distance. The two calls after it skip the check on
    // purpose and must still raise nothing.
    EXPECT_FALSE(b.control->CanBreakToPieces(Vector3{-1, 5, 0}));
    b.control->DelayBroken(QelApplication::TapticImpactType::Heavy);
    b.control->Impact();
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(b.control->IsBroken);
    EXPECT_TRUE(effect->activeSelf());
    EXPECT_FALSE(b.chunks[0]->IsDetached());  // the second hit freed nothing
}

TEST_F(ObjBreakableTest, BreakTestFailsWithoutChunksOrWhileShielded) {
    auto* bare = SceneObject::Create("Bare")->AddComponent<BrokenControl>();
    EXPECT_FALSE(bare->CanBreakToPieces(Vector3::zero()));

    Breakable b = MakeBreakable();
    // The hit below is on the middle chunk's centre, so this flag alone makes the test fail.
    b.control->IsCanBreak = false;
    EXPECT_FALSE(b.control->CanBreakToPieces(Vector3{0, 5, 0}));

    Breakable far = MakeBreakable({0, 2000, 0});  // every chunk 999 or more away
    EXPECT_FALSE(far.control->CanBreakToPieces(Vector3::zero()));
}

class ObjGoldTest : public testing_support::EngineTest {
protected:
    Gold* MakeCoin(Vector3 at, bool gravity = true) {
        auto* go = SceneObject::Create("PopupGold");
        go->transform().SetPosition(at);
        go->AddComponent<SphereCollider>()->radius = 0.2f;
        go->AddComponent<Rigidbody>()->SetUseGravity(gravity);
        auto* gold = go->AddComponent<Gold>();
        gold->ED_OnHide += [this](Gold*) { ++hidden; };
        return gold;
    }
    SceneObject* MakeFloor(int layer) {
        auto* floor = SceneObject::Create("Floor");
        floor->SetLayer(layer);
        // A box 1 high centred at -0.5 has its top at y = 0, so a coin of radius 0.2 dropped from
        // y = 1 falls 0.8 before contact.
        floor->transform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->size = {20, 1, 20};
        return floor;
    }
    // Raised by each coin from MakeCoin; GoogleTest builds a new fixture per test, so it starts at
    // 0 each time.
    int hidden = 0;
};

TEST_F(ObjGoldTest, CoinLandingOnGroundCreditsOneAfterASecond) {
    MakeFloor(Gold::kGroundLayer);
    Gold* gold = MakeCoin({0, 1, 0});
    gold->Activate(false);
    // Credits are checked as a difference from this count, whatever the archive held before.
    int before = GameArchives::GoldCount();
    Frames(60);
    ASSERT_TRUE(gold->IsLand);
    EXPECT_EQ(GameArchives::GoldCount(), before);
    // At 60 frames to the second, the first 60 cover the landing but not the credit, and these 60
    // cover the credit.
    Frames(60);
    EXPECT_EQ(GameArchives::GoldCount(), before + 1);
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(gold->gameObject().activeSelf());
    // Its score effect goes back to the pool 2 s after it showed, though the coin rests already.
    SceneObject* effect = gold->Effect.get();
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->activeSelf());
    Frames(120);
    EXPECT_FALSE(effect->activeSelf());
}

// The hit's credit of two replaces the one still pending from the landing; adding both would give
// three.
TEST_F(ObjGoldTest, CoinHitOnTheGroundCreditsTwoNotThree) {
    MakeFloor(Gold::kGroundLayer);
    Gold* gold = MakeCoin({0, 1, 0});
    gold->Activate(false);
    int before = GameArchives::GoldCount();
    Frames(60);
    ASSERT_TRUE(gold->IsLand);
    gold->HitGold();
    Frames(120);
    EXPECT_EQ(GameArchives::GoldCount(), before + 2);
    EXPECT_EQ(hidden, 1);
}

TEST_F(ObjGoldTest, CoinThatNeverLandsEndsAfterItsLifeTime) {
    MakeFloor(0);  // not ground: the contact counts for nothing
    Gold* gold = MakeCoin({0, 1, 0});
    gold->Activate(false);
    int before = GameArchives::GoldCount();
    Frames(120);
    EXPECT_FALSE(gold->IsLand);
    EXPECT_TRUE(gold->IsCanHide);
    EXPECT_EQ(GameArchives::GoldCount(), before);
    // LifeTime is in seconds. The cast may drop part of a frame, but the 120 frames already run
    // more than make up for it.
    Frames(static_cast<int>(gold->LifeTime * 60));
    EXPECT_EQ(GameArchives::GoldCount(), before + 1);
    EXPECT_EQ(hidden, 1);
}

}  // namespace
