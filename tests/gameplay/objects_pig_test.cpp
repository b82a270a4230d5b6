// Golden pigs: health and coins per hit, the stun of a hit, bouncing inside the view
// rectangle, and a bullet's hit on a pig.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/anim/Animator.h"
#include "framework/PoolManager.h"
#include "framework/tables/SkinTemplate.h"
#include "gameplay/objects/ObjectGoldenPig.h"
#include "gameplay/objects/Warhead.h"
#include "support/AppInScene.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// A 10 x 6 rectangle at depth 20, as the game scene hands it to its pigs.
const std::array<Vector3, 4> kCorners{Vector3{-5, 3, 20}, Vector3{5, 3, 20}, Vector3{-5, -3, 20}, Vector3{5, -3, 20}};

class ObjPigTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        app.Make();
    }
    ObjectGoldenPig* Pig(int health, Vector2 hitGold = {8, 10}, Vector2 dieGold = {3, 5}) {
        SceneObject* go = PoolManager::Instance()->CreatePool("Object/Object_Pig", PoolType::Object, nullptr);
        EXPECT_NE(go, nullptr);
        auto* pig = go ? go->GetComponent<ObjectGoldenPig>() : nullptr;
        if (!pig) return nullptr;
        pig->ScreenCorners = kCorners;
        pig->Health = health;
        pig->HitGold = hitGold;
        pig->DieGold = dieGold;
        pig->ED_OnPigDie += [this] { ++deaths; };
        Frames(1);
        return pig;
    }
    static std::string State(ObjectGoldenPig* pig) {
        auto* anim = pig->gameObject().GetComponentInChildren<Animator>(true);
        return anim ? anim->currentStateName() : "";
    }
    int deaths = 0;
    testing_support::AppInScene app;
};

TEST_F(ObjPigTest, HealthDecidesTheHitThatKillsAndWhatEachHitPays) {
    struct Case { int health; int hitsToDie; } cases[] = {{1, 1}, {3, 3}, {0, 1}, {-2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        deaths = 0;
        ObjectGoldenPig* pig = Pig(c.health);
        ASSERT_NE(pig, nullptr);
        for (int hit = 1; hit <= c.hitsToDie; ++hit) {
            int gold = -1;
            EXPECT_TRUE(pig->Injured(pig->flyingPart()->transform().position(), gold));
            if (hit < c.hitsToDie) {
                EXPECT_GE(gold, 8);
                EXPECT_LE(gold, 10);
                EXPECT_EQ(State(pig), "Hit");
                EXPECT_TRUE(pig->gameObject().activeSelf());
            } else {
                EXPECT_GE(gold, 3) << "the killing hit pays the last handful";
                EXPECT_LE(gold, 5);
                EXPECT_NE(State(pig), "Hit");
            }
            Frames(20);  // the "Hit" clip is over
        }
        EXPECT_EQ(deaths, 1);
        EXPECT_FALSE(pig->gameObject().activeSelf());
        // A dead pig counts no more hits.
        int gold = -1;
        EXPECT_FALSE(pig->Injured(Vector3::zero(), gold));
        EXPECT_EQ(gold, 0);
        EXPECT_EQ(deaths, 1);
    }
}

TEST_F(ObjPigTest, CoinsPerHitAreTheRangeCutTowardZero) {
    ObjectGoldenPig* pig = Pig(1000);
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        int gold = 0;
        pig->Injured(Vector3::zero(), gold);
        seen.insert(gold);
    }
    EXPECT_EQ(seen, (std::set<int>{8, 9}));
}

// Two hits 0.05 s apart: 1 % of the speed until 0.1 s after the second, then the old speed.
TEST_F(ObjPigTest, AHitStunsThePigAndASecondOneStartsTheStunAgain) {
    ObjectGoldenPig* pig = Pig(10);
    Rigidbody* body = pig->body();
    ASSERT_NE(body, nullptr);
    const Vector3 before = body->velocity();
    ASSERT_GT(before.magnitude(), 3.0f);
    int gold = 0;
    pig->Injured(Vector3::zero(), gold);
    EXPECT_NEAR(Vector3::Distance(body->velocity(), before * 0.01f), 0, 0.05f);
    Frames(3);  // 0.05 s
    pig->Injured(Vector3::zero(), gold);
    Frames(5);  // 0.083 s after the second hit, 0.133 s after the first
    EXPECT_LT(body->velocity().magnitude(), before.magnitude() * 0.05f);
    Frames(2);
    const Vector3 after = body->velocity();
    EXPECT_NEAR(std::fabs(after.x), std::fabs(before.x), 1e-3f);
    EXPECT_NEAR(std::fabs(after.y), std::fabs(before.y), 1e-3f);
}

// Beyond an edge the pig turns back while it heads out; on the edge, or on its way in, it does not.
TEST_F(ObjPigTest, BouncesOffTheEdgesOnlyWhenHeadingOut) {
    struct Case {
        const char* label;
        Vector3 at, velocity, expected;
    } cases[] = {
        {"beyond_right_heading_out", {5.1f, 0, 20}, {4, 1, 0}, {-4, 1, 0}},
        {"beyond_right_heading_in", {5.1f, 0, 20}, {-4, 1, 0}, {-4, 1, 0}},
        {"on_the_right_edge", {5, 0, 20}, {4, 1, 0}, {4, 1, 0}},
        {"above_the_top", {0, 3.2f, 20}, {2, 5, 0}, {2, -5, 0}},
        {"below_the_bottom_heading_in", {0, -3.2f, 20}, {2, 5, 0}, {2, 5, 0}},
        {"beyond_a_corner", {-5.2f, -3.2f, 20}, {-3, -3, 0}, {3, 3, 0}},
    };
    ObjectGoldenPig* pig = Pig(10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        pig->flyingPart()->transform().SetLocalPosition(c.at);
        pig->body()->SetVelocity(c.velocity);
        pig->FixedUpdate();
        EXPECT_NEAR(Vector3::Distance(pig->body()->velocity(), c.expected), 0, 1e-3f);
    }
}

TEST_F(ObjPigTest, FliesInsideItsRectangle) {
    ObjectGoldenPig* pig = Pig(10);
    const Vector3 start = pig->flyingPart()->transform().position();
    EXPECT_NEAR(start.z, 20, 1e-3f);
    const float speed = pig->body()->velocity().magnitude();
    EXPECT_GE(speed, 3.0f * std::sqrt(2.0f) - 1e-3f);
    EXPECT_LE(speed, 6.0f * std::sqrt(2.0f) + 1e-3f);
    for (int i = 0; i < 600; ++i) {
        Frames(1);
        const Vector3 p = pig->flyingPart()->transform().position();
        ASSERT_LE(std::fabs(p.x), 5.0f + 0.2f) << "frame " << i;
        ASSERT_LE(std::fabs(p.y), 3.0f + 0.2f) << "frame " << i;
    }
}

// A bullet that meets a pig hurts it at its flight time, pays its coins as a boss hit, and
// counts as a miss when it stops (a pig is no ring).
TEST_F(ObjPigTest, ABulletHurtsThePigAndPaysItsCoins) {
    auto* backdrop = SceneObject::Create("Backdrop");
    backdrop->SetLayer(8);
    backdrop->transform().SetPosition({0, 0, 40});
    backdrop->AddComponent<BoxCollider>()->size = {80, 80, 1};
    ObjectGoldenPig* pig = Pig(5, {8, 10}, {3, 5});
    Rigidbody* body = pig->body();
    body->SetVelocity(Vector3::zero());
    const Vector3 at = pig->flyingPart()->transform().position();
    Frames(2);

    auto* go = SceneObject::Create("Bullet");
    go->AddComponent<Rigidbody>()->SetUseGravity(false);
    SceneObject::Create("model", go);
    auto* w = go->AddComponent<Warhead>();
    w->SkinTemp = SkinTemplate::Tem("1001");
    int misses = 0;
    std::vector<std::pair<int, bool>> coins;
    w->ED_OnMissTagert += [&] { ++misses; };
    w->ED_OnBasicModeCreateGold += [&](Vector3, int g, bool boss) { coins.emplace_back(g, boss); };
    go->transform().SetPosition({at.x, at.y, 0});
    Frames(1);
    w->ResetFier(0, {0, 0, 40});
    Frames(45);  // the pig at 20 is reached after 0.5 s
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_GE(coins[0].first, 8);
    EXPECT_LE(coins[0].first, 10);
    EXPECT_TRUE(coins[0].second);
    Frames(30);  // the backdrop at 1 s
    EXPECT_EQ(misses, 1);
    EXPECT_TRUE(pig->gameObject().activeSelf());
}

}  // namespace
