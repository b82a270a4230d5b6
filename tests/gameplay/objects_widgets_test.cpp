// Brick walls by stage, the camera shaker and the coin thrower.
#include <gtest/gtest.h>

#include "framework/PoolManager.h"
#include "gameplay/objects/BrokenControl.h"
#include "gameplay/objects/ContactRelays.h"
#include "gameplay/objects/Gold.h"
#include "gameplay/objects/Obstacle.h"
#include "gameplay/objects/ScoreUI.h"
#include "gameplay/objects/ShakeObj.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// Supplies pooled walls with a chosen number of stages and counts how often they report breaking.
class ObjWallTest : public testing_support::EngineTest {
protected:
    Obstacle* Wall(int stages) {
        SceneObject* go = PoolManager::Instance()->CreatePool("brick/brick01", PoolType::Object, nullptr);
        auto* wall = go->GetComponent<Obstacle>();
        // The number of models sets the number of stages, so resizing the list is enough to make a
        // one-stage wall out of the same template.
        wall->Lis_Models.resize(static_cast<size_t>(stages));
        wall->ED_OnBreakToPieces += [this] { ++broken; };
        return wall;
    }
    int broken = 0;
};

TEST_F(ObjWallTest, ChargeGradeAgainstBreakForce) {
    // BreakLevel counts from 0, so the last stage is the number of models minus one: level 1 with
    // two models, level 0 with one. Before that stage, the force must be at least HitBreakForce.
    struct Case {
        int stages, level, force;
        bool through;
    } cases[] = {
        {2, 0, 2, true},   // equal to HitBreakForce
        {2, 0, 1, false},  // one less
        {2, 1, 0, true},   // last stage: anything breaks it
        {1, 0, 0, true},   // a one-model wall is at its last stage from the start
    };
    for (const Case& c : cases) {
        // The counter belongs to the fixture and would otherwise carry over from the case before.
        broken = 0;
        Obstacle* wall = Wall(c.stages);
        // The table is written for a HitBreakForce of 2. If the template's value changes, this
        // stops the test before the cases give misleading failures.
        ASSERT_EQ(wall->HitBreakForce, 2);
        wall->BreakLevel = c.level;
        // CanHitObstacle is more than a question: when it answers true it also marks the wall
        // broken and raises the event, which the next two checks rely on.
        EXPECT_EQ(wall->CanHitObstacle(c.force), c.through) << c.stages << " " << c.level << " " << c.force;
        EXPECT_EQ(wall->IsBroken, c.through);
        EXPECT_EQ(broken, c.through ? 1 : 0);
    }
}

// Uses the template's own two models, because the test watches which one is active.
TEST_F(ObjWallTest, WeakHitsKnockTheWallOnUntilItsLastModelBreaks) {
    SceneObject* go = PoolManager::Instance()->CreatePool("brick/brick01", PoolType::Object, nullptr);
    auto* wall = go->GetComponent<Obstacle>();
    wall->ED_OnBreakToPieces += [this] { ++broken; };
    Frames(1);
    ASSERT_EQ(wall->Lis_Models.size(), 2u);
    EXPECT_TRUE(wall->Lis_Models[0]->activeSelf());
    EXPECT_FALSE(wall->Lis_Models[1]->activeSelf());

    // The first hit only moves the wall from level 0 to 1 and swaps the models. The event is kept
    // for the hit at the last stage.
    wall->HitObstacle(go->transform().position());
    EXPECT_EQ(wall->BreakLevel, 1);
    EXPECT_FALSE(wall->Lis_Models[0]->activeSelf());
    EXPECT_TRUE(wall->Lis_Models[1]->activeSelf());
    EXPECT_EQ(broken, 0);

    wall->HitObstacle(go->transform().position());
    wall->HitObstacle(go->transform().position());  // already broken: nothing more
    EXPECT_TRUE(wall->IsBroken);
    EXPECT_TRUE(wall->CurrentBrokenControl()->IsBroken);
    // The level stops at the last model's index and never points past the end of Lis_Models.
    EXPECT_EQ(wall->BreakLevel, 1);
    EXPECT_EQ(broken, 1);
}

class ObjShakeTest : public testing_support::EngineTest {};

TEST_F(ObjShakeTest, ShakesWithinItsRangeThenReturnsHome) {
    auto* shake = SceneObject::Create("Cam")->AddComponent<ShakeObj>();
    shake->ShakeCamera(0.1f, 0.01f, 0.4f, 5.0f);
    bool moved = false;
    // Five frames are about 0.083 s, still inside the 0.1 s shake. The three that follow bring it
    // to about 0.133 s, past its end.
    for (int i = 0; i < 5; ++i) {
        Frames(1);
        Vector3 p = shake->transform().localPosition();
        EXPECT_LE(std::abs(p.x), 0.01f);
        EXPECT_LE(std::abs(p.y), 0.4f);
        EXPECT_EQ(p.z, 0.0f);
        // The result is gathered over all five frames, so a single frame with a y offset of 0 does
        // not fail the test.
        moved |= p.y != 0.0f;
    }
    EXPECT_TRUE(moved);
    Frames(3);
    EXPECT_FALSE(shake->IsShaking());
    EXPECT_EQ(shake->transform().localPosition(), Vector3::zero());
}

TEST_F(ObjShakeTest, EndShakeKeepsTheLastOffset) {
    auto* shake = SceneObject::Create("Cam")->AddComponent<ShakeObj>();
    shake->ShakeCamera(1.0f, 0.5f, 0.5f, 0);
    Frames(3);
    shake->EndShakeCamera();
    Vector3 at = shake->transform().localPosition();
    // Only 13 frames of the one-second shake have passed by the end, so a shake that was still
    // running would have moved the object.
    Frames(10);
    EXPECT_EQ(shake->transform().localPosition(), at);
}

class ObjPopupGoldTest : public testing_support::EngineTest {};

TEST_F(ObjPopupGoldTest, ThrowsALiveBossCoinUpwardsAndHooksTheCallback) {
    auto* thrower = SceneObject::Create("PopupGold")->AddComponent<PopupGold>();
    thrower->transform().SetPosition({1, 2, 3});
    int hidden = 0;
    Gold* gold = thrower->Popup(3, [&](Gold*) { ++hidden; });
    ASSERT_NE(gold, nullptr);
    EXPECT_TRUE(gold->IsCanHide);
    EXPECT_TRUE(gold->IsBoss);
    EXPECT_EQ(gold->transform().position(), Vector3(1, 2, 3));
    // The velocity is read after two frames, to give the throw time to reach the body.
    Frames(2);
    Vector3 v = gold->GetComponent<Rigidbody>()->velocity();
    EXPECT_GT(v.y, 0.0f);
    // The sideways speed in x never exceeds the upward speed, so the throw leans at most 45
    // degrees that way.
    EXPECT_LE(std::abs(v.x), v.y);
    // Runs the coin's whole lifetime plus half a second. The callback must have come exactly once
    // by then, even though the coin never lands.
    Frames(static_cast<int>(gold->LifeTime * 60) + 30);  // nothing to land on
    EXPECT_EQ(hidden, 1);
}

class ObjLandSoundTest : public testing_support::EngineTest {};

TEST_F(ObjLandSoundTest, MarkedObjectIsUnmarkedOnItsFirstLanding) {
    auto* floor = SceneObject::Create("Floor");
    // The box is 1 high and centred at -0.5, so its top lies at y = 0. Spheres of radius 0.2 at
    // 0.5 start 0.3 above it and land well within the 60 frames.
    floor->transform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->size = {10, 1, 10};
    floor->AddComponent<LandSound>();
    auto* marked = SceneObject::Create("Marked");
    marked->SetLayer(LandSound::kNotLandedLayer);
    marked->transform().SetPosition({0, 0.5f, 0});
    marked->AddComponent<SphereCollider>()->radius = 0.2f;
    marked->AddComponent<Rigidbody>();
    auto* other = SceneObject::Create("Other");
    // A second body on another layer lands as well and must keep its layer: only kNotLandedLayer
    // is changed to 0. It stands 2 units aside so the spheres don't touch.
    other->SetLayer(9);
    other->transform().SetPosition({2, 0.5f, 0});
    other->AddComponent<SphereCollider>()->radius = 0.2f;
    other->AddComponent<Rigidbody>();
    Frames(60);
    EXPECT_EQ(marked->layer(), 0);
    EXPECT_EQ(other->layer(), 9);
}

class ObjScoreUITest : public testing_support::EngineTest {};

TEST_F(ObjScoreUITest, ShowsOneSlotPerDigit) {
    auto* root = SceneObject::Create("Score");
    for (int i = 1; i <= ScoreUI::kSlots; ++i) {
        // Slot names count from 1, and each slot needs a child called "sp_num" that carries the
        // image.
        auto* slot = SceneObject::Create("num_0" + std::to_string(i), root);
        SceneObject::Create("sp_num", slot)->AddComponent<Image>();
    }
    auto* score = root->AddComponent<ScoreUI>();
    Frames(1);
    // Digits are listed from the highest down with no leading zeros, so 42 shows 4 and 2. Zero
    // still shows one digit, and a negative number shows as 0.
    struct Case {
        int value;
        std::vector<int> shown;
    } cases[] = {{0, {0}}, {42, {4, 2}}, {100000, {1, 0, 0, 0, 0, 0}}, {-5, {0}}};
    for (const Case& c : cases) {
        score->SetNum(c.value);
        std::vector<int> shown;
        for (const auto& slot : score->slots())
            if (slot.Slot->activeSelf()) shown.push_back(slot.Num);
        EXPECT_EQ(shown, c.shown) << c.value;
    }
}

// The achievement banner's template carries a digit display drawn from the game atlas's
// "num_" sprites: shown, it reads the number it is given.
TEST_F(ObjScoreUITest, TheBannerTemplateShowsItsNumberInAtlasDigits) {
    SceneObject* banner = Resources::Instantiate("UI/Prefabs/PopupTopPanel");
    ASSERT_NE(banner, nullptr);
    // The true argument includes inactive objects. The display starts hidden and would not be
    // found without it.
    auto* score = banner->GetComponentInChildren<ScoreUI>(true);
    ASSERT_NE(score, nullptr);
    EXPECT_FALSE(score->gameObject().activeSelf()) << "hidden until a number is given";
    // The display is activated and given a frame to start before SetNum, as its slots are checked
    // first.
    score->gameObject().SetActive(true);
    Frames(1);
    ASSERT_EQ(score->slots().size(), static_cast<size_t>(ScoreUI::kSlots));
    // The 0 in the middle of 907 must be drawn, unlike a leading zero.
    score->SetNum(907);
    std::vector<std::string> shown;
    for (const auto& slot : score->slots()) {
        if (!slot.Slot->activeSelf()) continue;
        ASSERT_NE(slot.Sp_Num.get(), nullptr);
        ASSERT_NE(slot.Sp_Num->sprite, nullptr);
        shown.push_back(slot.Sp_Num->sprite->name);
        EXPECT_FALSE(slot.Sp_Num->sprite->flat()) << "drawn art, not a stand-in";
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"num_9", "num_0", "num_7"}));
    // 907 uses three of the sprites, so all ten are looked up here.
    for (int d = 0; d <= 9; ++d) EXPECT_NE(Sprite::Find("UI/Game/num_" + std::to_string(d)), nullptr) << d;
}

}  // namespace
