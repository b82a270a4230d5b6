// Bullet hits on a fixture of colliders at known distances along +z.
#include <gtest/gtest.h>

#include "archive/GameArchives.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "framework/PoolManager.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "gameplay/objects/BrokenControl.h"
#include "gameplay/objects/Obstacle.h"
#include "gameplay/objects/Warhead.h"
#include "platform/GameApplication.h"
#include "support/AppInScene.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// Shots run along +z at 60 frames a second. The vector given to ResetFier is a velocity: 20 along
// z covers 10 units in 0.5 s, or 30 frames, and the frame counts in the tests are worked out from
// that. The handlers add to counters kept in the fixture, so a test that fires several times
// clears them between rounds.
class BulletHitTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Breaks and vibrations go through the application object.
        app.Make();
        auto* backdrop = SceneObject::Create("Backdrop");
        backdrop->SetLayer(8);
        backdrop->transform().SetPosition({0, 0, 20});
        // The box is 1 deep around z = 20, so its face is at 19.5 and a bullet at speed 20 meets
        // it after 0.975 s, about 59 frames.
        backdrop->AddComponent<BoxCollider>()->size = {50, 50, 1};
    }
    BrokenControl* Target(float z, const char* model = "target/target01_1001") {
        SceneObject* go = PoolManager::Instance()->CreatePool(model, PoolType::Object, nullptr);
        go->transform().SetPosition({0, 0, z});
        return go->GetComponent<BrokenControl>();
    }
    Warhead* Bullet() {
        auto* go = SceneObject::Create("Bullet");
        // Without gravity the bullet keeps to its line, and its flight time is simply distance
        // over speed.
        go->AddComponent<Rigidbody>()->SetUseGravity(false);
        SceneObject::Create("model", go);
        auto* w = go->AddComponent<Warhead>();
        w->ED_OnMissTagert += [this] { ++misses; };
        w->ED_OnAddGodScore += [this](int points) { god.push_back(points); };
        w->ED_OnBasicModeCreateGold += [this](Vector3, int g, bool) { gold.push_back(g); };
        return w;
    }
    // A pooled bullet of the first gun, reporting its misses.
    Warhead* PooledBullet() {
        // Null if the gun's row, the pooled object or its Warhead is missing, so callers assert on
        // the result before firing.
        const SkinTemplate* gun = SkinTemplate::Tem("1001");
        SceneObject* go = gun ? PoolManager::Instance()->CreatePool(gun->BulletModel, PoolType::Bullet, nullptr) : nullptr;
        Warhead* w = go ? go->GetComponent<Warhead>() : nullptr;
        if (!w) return nullptr;
        w->SkinTemp = gun;
        w->ED_OnMissTagert += [this] { ++misses; };
        return w;
    }
    // The active effect named `name` nearest to `at`, or null.
    SceneObject* EffectNear(const std::string& name, Vector3 at) {
        // Takes the first active effect within 0.001 units of the place. Inactive ones are passed
        // over because an effect that has gone back to the pool is switched off.
        for (SceneObject* fx : SceneObject::FindAllNamed(name))
            if (fx->activeSelf() && Vector3::Distance(fx->transform().position(), at) < 1e-3f) return fx;
        return nullptr;
    }
    int misses = 0;
    std::vector<int> god, gold;
    testing_support::AppInScene app;
};

TEST_F(BulletHitTest, TheRingDecidesTheGodPointsAndTheTipAtTheTargetsCentre) {
    // The ring follows from the distance to the centre: 0, 0.5 and 1.0 give rings 1 to 3, and
    // (1.1, 1.1), about 1.56 away, gives ring 4. Rings 3 and 4 share one tip text.
    struct Case {
        float x, y;
        int ring;
        const char* text;
    } cases[] = {{0, 0, 1, "@1018"}, {0.5f, 0, 2, "@1017"}, {1.0f, 0, 3, "@1016"}, {1.1f, 1.1f, 4, "@1016"}};
    for (const auto& c : cases) {
        god.clear();
        BrokenControl* target = Target(10);
        Warhead* w = Bullet();
        // The bullet is placed before ResetFier, which already looks along the path from where it
        // stands.
        w->transform().SetPosition({c.x, c.y, 0});
        Frames(1);
        w->ResetFier(0, {0, 0, 20});
        Frames(40);  // reached after 0.5 s
        ASSERT_TRUE(target->IsBroken) << c.ring;
        // The points fall as the ring grows: ring 1 gives 4 and ring 4 gives 1.
        EXPECT_EQ(god, std::vector<int>{5 - c.ring});
        const StringTemplate* tip = StringTemplate::Tem(c.text);
        ASSERT_NE(tip, nullptr);
        // The tip is expected at the target's centre and not where the bullet struck, so the place
        // is the same for each case.
        SceneObject* fx = EffectNear("tips/" + tip->text, {0, 0, 10});
        ASSERT_NE(fx, nullptr) << c.ring;
        ASSERT_NE(fx->GetComponent<ParticleSystem>(), nullptr);
        EXPECT_TRUE(fx->GetComponent<ParticleSystem>()->isPlaying());
        // 40 + 130 frames are 2.83 s, past the 2.5 s at which the effect is due back.
        Frames(130);  // back in the pool 2 s after the hit
        EXPECT_FALSE(fx->activeSelf()) << c.ring;
        // The next round puts its target in the same place, so this one is removed and a frame
        // passes first.
        Destroy(&target->gameObject());
        Frames(1);
    }
}

TEST_F(BulletHitTest, AWallStopsAWeakShotAndLetsAStrongOneThrough) {
    struct Case {
        int grade, stage;
        bool through;
    } cases[] = {{0, 0, false}, {1, 0, false}, {2, 0, true}, {0, 1, true}};  // walls break at grade 2 or at the last stage
    for (const auto& c : cases) {
        misses = 0;
        god.clear();
        SceneObject* wallObj = PoolManager::Instance()->CreatePool("brick/brick01", PoolType::Object, nullptr);
        wallObj->transform().SetPosition({0, 0, 5});
        auto* wall = wallObj->GetComponent<Obstacle>();
        ASSERT_NE(wall, nullptr);
        Frames(1);
        // Puts the wall at its starting stage before the shot; stage 1 is the last one, where even
        // grade 0 breaks it.
        wall->UpdateBreakLevel(c.stage);
        BrokenControl* target = Target(10);
        Warhead* w = Bullet();
        Frames(1);
        w->ResetFier(c.grade, {0, 0, 20});
        Frames(70);  // past the backdrop at 1 s
        EXPECT_TRUE(w->IsLoseEfficacy);
        EXPECT_EQ(wall->IsBroken, c.through) << c.grade << " " << c.stage;
        // A shot that is stopped wears the wall by one stage, from 0 to 1, while one that breaks
        // it leaves the stage as it was.
        EXPECT_EQ(wall->BreakLevel, c.through ? c.stage : c.stage + 1) << c.grade << " " << c.stage;
        EXPECT_EQ(target->IsBroken, c.through) << c.grade << " " << c.stage;
        // A bullet stopped by the wall counts as a miss; one that goes through hits the target
        // behind and does not.
        EXPECT_EQ(misses, c.through ? 0 : 1) << c.grade << " " << c.stage;
        Destroy(wallObj);
        Destroy(&target->gameObject());
        Frames(1);
    }
}

TEST_F(BulletHitTest, ARingDelayedBehindAWallIsNoMissWhenTheBulletStopsFirst) {
    SceneObject* wallObj = PoolManager::Instance()->CreatePool("brick/brick01", PoolType::Object, nullptr);
    wallObj->transform().SetPosition({0, 0, 5});
    BrokenControl* target = Target(10);
    auto* near = SceneObject::Create("NearBackdrop");  // 5 ms behind the target's face
    near->SetLayer(8);
    // The face of this box is at 10.1, reached after 0.505 s. The broken wall delays the target's
    // hit to about 0.6 s, so the bullet has stopped before its target breaks.
    near->transform().SetPosition({0, 0, 10.6f});
    near->AddComponent<BoxCollider>()->size = {50, 50, 1};
    Warhead* w = Bullet();
    Frames(1);
    w->ResetFier(2, {0, 0, 20});
    Frames(45);
    EXPECT_TRUE(w->IsLoseEfficacy);
    EXPECT_TRUE(target->IsBroken);  // 100 ms after its flight time, the bullet already stopped
    EXPECT_EQ(god.size(), 1u);
    // The hit still to come must already count when the bullet stops, or this shot would be
    // reported as a miss.
    EXPECT_EQ(misses, 0);
}

TEST_F(BulletHitTest, GroundAndMetalStopTheBulletAndVibrateAtTheShotOtherLayersLetItPass) {
    struct Case {
        int layer;
        bool stops;
    } cases[] = {{11, true}, {19, true}, {18, false}, {9, false}, {10, false}};
    for (const auto& c : cases) {
        auto* slab = SceneObject::Create("Slab");
        slab->SetLayer(c.layer);
        slab->transform().SetPosition({0, 0, 10});
        slab->AddComponent<BoxCollider>()->size = {5, 5, 0.2f};
        Warhead* w = Bullet();
        Frames(1);
        log.Clear();
        w->ResetFier(0, {0, 0, 20});
        // No frame has run since ResetFier, so the vibration must come from the shot itself, which
        // finds the slab ahead of time.
        EXPECT_EQ(log.Contains("vibire:Medium"), c.stops) << c.layer;
        // Cleared again so that the later check sees only what is logged during the flight and the
        // landing.
        log.Clear();
        Frames(40);  // past the slab at 0.5 s, short of the backdrop
        EXPECT_EQ(w->IsLoseEfficacy, c.stops) << c.layer;
        EXPECT_FALSE(log.Contains("vibire:Medium")) << c.layer;  // not again where it lands
        // 70 frames in all, enough for a bullet that passed the slab to be stopped by the
        // backdrop.
        Frames(30);
        EXPECT_TRUE(w->IsLoseEfficacy) << c.layer;
        Destroy(slab);
        Frames(1);
    }
}

TEST_F(BulletHitTest, AStoppingBreakableThatMovesAwayStillBreaksAtItsFlightTime) {
    for (int layer : {14, 20}) {
        BrokenControl* block = Target(10, "Pitfall/pitfall01");
        ASSERT_NE(block, nullptr);
        // The layer has to be set before the shot, since the path is examined when ResetFier is
        // called.
        block->gameObject().SetLayer(layer);
        Warhead* w = Bullet();
        Frames(1);
        w->ResetFier(0, {0, 0, 20});
        // Moving the block away after the shot does not save it: on these layers the hit is
        // settled at the shot and carried out after 0.5 s. An ordinary target that moves away is
        // missed instead.
        block->transform().SetPosition({10, 0, 10});
        Frames(25);  // short of 0.5 s
        EXPECT_FALSE(block->IsBroken) << layer;
        Frames(15);
        EXPECT_TRUE(block->IsBroken) << layer;
        EXPECT_TRUE(w->IsLoseEfficacy) << layer;
        Destroy(&block->gameObject());
        Frames(1);
    }
}

TEST_F(BulletHitTest, ABulletThatMeetsNothingGoesBackWithoutAMiss) {
    Warhead* w = PooledBullet();
    ASSERT_NE(w, nullptr);
    Frames(1);
    w->ResetFier(0, {0, 20, 0});  // up, away from the backdrop
    // After 150 s of empty flight the bullet is still out, and by 201 s it must be back, so its
    // time limit lies between the two.
    Frames(60 * 150);
    EXPECT_TRUE(w->gameObject().activeSelf());
    Frames(60 * 51);
    EXPECT_FALSE(w->gameObject().activeSelf());
    EXPECT_EQ(PoolManager::Instance()->RestingCount(w->SkinTemp->BulletModel), 1u);
    // Only a bullet that is stopped can report a miss; one that runs out of time reports nothing.
    EXPECT_EQ(misses, 0);
}

TEST_F(BulletHitTest, TargetBeforeBackdropScoresAndStopsWithoutAMiss) {
    BrokenControl* target = Target(10);
    Warhead* w = Bullet();
    Frames(1);
    w->ResetFier(0, {0, 0, 20});
    Frames(20);  // 0.33 s: short of the target
    EXPECT_FALSE(target->IsBroken);
    Frames(25);  // past 0.5 s
    EXPECT_TRUE(target->IsBroken);
    EXPECT_EQ(god, std::vector<int>{4});  // centre hit: ring 1
    EXPECT_EQ(gold, std::vector<int>{GameSetting::Instance()->Target_Gold_One_Ring});
    // 85 frames in all take the bullet to the backdrop, where stopping is no miss because it has
    // already hit a target.
    Frames(40);
    EXPECT_TRUE(w->IsLoseEfficacy);
    EXPECT_EQ(misses, 0);
}

TEST_F(BulletHitTest, TargetThatLeavesTheLineIsMissed) {
    BrokenControl* target = Target(10);
    Warhead* w = Bullet();
    Frames(1);
    w->ResetFier(0, {0, 0, 20});
    // Moved after the shot but before the 0.5 s are up: the target is checked again when the
    // bullet arrives, so the backdrop ends the flight as a miss.
    target->transform().SetPosition({10, 0, 10});
    Frames(70);
    EXPECT_FALSE(target->IsBroken);
    EXPECT_TRUE(god.empty());
    EXPECT_TRUE(w->IsLoseEfficacy);
    EXPECT_EQ(misses, 1);
}

TEST_F(BulletHitTest, PenetrationLimitStopsAtTheThirdTarget) {
    BrokenControl* a = Target(6);
    BrokenControl* b = Target(9);
    BrokenControl* c = Target(12);
    Warhead* w = Bullet();
    Frames(1);
    w->ResetFier(0, {0, 0, 20});
    // Set after ResetFier and still obeyed, so the limit is read during the flight. The targets
    // are due at about 0.3, 0.45 and 0.6 s; the first two use up the limit and the third stays
    // whole.
    w->sFocoEnergiaInfo.HitBoss = 2;
    Frames(90);
    EXPECT_TRUE(a->IsBroken);
    EXPECT_TRUE(b->IsBroken);
    EXPECT_FALSE(c->IsBroken);
    EXPECT_EQ(god.size(), 2u);
    EXPECT_EQ(misses, 0);
}

TEST_F(BulletHitTest, ReusedBulletIgnoresTheOldShotsHits) {
    BrokenControl* target = Target(10);
    Warhead* w = Bullet();
    Frames(1);
    w->ResetFier(0, {0, 0, 20});
    // Only 0.08 s have passed, so the first shot's hit, due at 0.5 s, is still waiting when the
    // bullet is fired again.
    Frames(5);
    w->transform().SetPosition({30, 0, 0});  // the pool hands it to a new shot, aimed elsewhere
    // A new shot must cancel what the old one had waiting; otherwise the target would break with
    // the bullet far away from it.
    w->ResetFier(0, {0, 20, 0});
    Frames(70);
    EXPECT_FALSE(target->IsBroken);
    EXPECT_TRUE(god.empty());
}

TEST_F(BulletHitTest, PooledBulletShowsItsGradesTrailAndGoesBackAfterItStops) {
    const SkinTemplate* gun = SkinTemplate::Tem("1001");
    ASSERT_NE(gun, nullptr);
    SceneObject* go = PoolManager::Instance()->CreatePool(gun->BulletModel, PoolType::Bullet, nullptr);
    ASSERT_NE(go, nullptr);
    auto* w = go->GetComponent<Warhead>();
    w->SkinTemp = gun;
    Frames(1);
    w->ResetFier(1, {0, 0, 40});
    // The grade picks the trail: grade 1 shows trajectory_1 and keeps the other two off.
    for (int g = 0; g < 3; ++g)
        EXPECT_EQ(go->transform().Find("trajectory_" + std::to_string(g))->gameObject().activeSelf(), g == 1);
    auto* trail = go->transform().Find("trajectory_1")->gameObject().GetComponent<TrailRenderer>();
    ASSERT_NE(trail, nullptr);
    Frames(5);
    EXPECT_GT(trail->positionCount(), 1);  // drawn behind it in flight
    Frames(35);  // the backdrop is reached after 0.5 s
    EXPECT_TRUE(w->IsLoseEfficacy);
    // Only the model is hidden at the stop. The bullet's object stays active for a while and goes
    // back to the pool later, between 110 and 230 frames after the shot.
    EXPECT_FALSE(w->Obj_Model->activeSelf());
    EXPECT_TRUE(go->activeSelf());
    EXPECT_EQ(trail->positionCount(), 0);  // faded out behind the bullet at rest, which adds none
    Frames(70);
    EXPECT_FALSE(trail->gameObject().activeSelf());  // off while the bullet rests
    EXPECT_TRUE(go->activeSelf());
    Frames(120);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(PoolManager::Instance()->RestingCount(gun->BulletModel), 1u);
    // Taken again, it draws its trail again.
    ASSERT_EQ(PoolManager::Instance()->CreatePool(gun->BulletModel, PoolType::Bullet, nullptr), go);
    // The pool returned the same object, so the trail pointer taken earlier is still good. The
    // bullet is moved back to the start before it is fired, as for any reused bullet.
    go->transform().SetPosition(Vector3::zero());
    w->ResetFier(1, {0, 0, 40});
    Frames(5);
    // The trail was switched off while the bullet rested, so points here show that firing turns it
    // on again.
    EXPECT_GT(trail->positionCount(), 1);
}

}  // namespace
