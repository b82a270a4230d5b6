// The data-driven scene effects: a camera that follows, particles pulled to a target, a
// button's click sound and vibration.
#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "framework/SampleSound2D.h"
#include "framework/ui/UGUIEvent.h"
#include "gameplay/objects/SceneEffects.h"
#include "support/AppInScene.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// Checks three components by setting their public fields, running frames and comparing the result
// with values worked out by hand. The fixture makes the app and a target at (1, 2, 3), which the
// camera tests follow and the particle test pulls towards. Fields are set before the first frame,
// so that each component starts with them. The button test instead reads a static set of sound
// keys and the log, both shared between its cases and therefore emptied before each press.
class SceneEffectsTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        app.Make();
        target = SceneObject::Create("Target");
        target->transform().SetPosition({1, 2, 3});
    }
    CameraMove* Camera(bool smooth, float height, float maxHeight) {
        SceneObject* go = SceneObject::Create("Camera");
        auto* follow = go->AddComponent<CameraMove>();
        follow->Target = target;
        follow->OpenSmooth = smooth;
        follow->Height = height;
        follow->MaxHeight = maxHeight;
        follow->Distance = 5;
        follow->Angle = 90;
        return follow;
    }
    SceneObject* target = nullptr;
    testing_support::AppInScene app;
};

// Height 20 over a cap of 10: placed 20 above at start, followed at 10 afterwards.
TEST_F(SceneEffectsTest, CameraStartsAtItsHeightAndFollowsWithinTheClamp) {
    CameraMove* follow = Camera(false, 20, 10);
    follow->Start();
    const Vector3 p = follow->transform().position();
    // The target's y of 2 plus the full Height of 20: the cap of 10 does not apply to the starting
    // place.
    EXPECT_NEAR(p.y, 22, 1e-4f);
    // The start stands on the turned x axis: 90 degrees about up takes (5, 0, 0) to (0, 0, -5).
    EXPECT_NEAR(Vector3::Distance(p, {1, 22, -2}), 0, 1e-3f);
    Frames(1);
    for (int i = 0; i < 3; ++i) {
        target->transform().SetPosition({1.0f + i, 2, 3});
        // The target moves one unit along x per frame and the camera keeps 5 beside it, at a
        // height of 2 plus the capped 10.
        Frames(1);
        // Without smoothing it stands exactly on the wanted point: (0, 0, 5) turned is (5, 0, 0).
        EXPECT_NEAR(Vector3::Distance(follow->transform().position(), {6.0f + i, 12, 3}), 0, 1e-3f) << i;
        EXPECT_NEAR(Vector3::Distance(follow->LookedAt(), target->transform().position()), 0, 1e-4f);
        // LookedAt only reports a point, so the real rotation is checked as well: the dot product
        // of two unit vectors is 1 only when they point the same way.
        const Vector3 towards = (target->transform().position() - follow->transform().position()).normalized();
        EXPECT_NEAR(Vector3::Dot(follow->transform().forward(), towards), 1, 1e-3f);
    }
}

TEST_F(SceneEffectsTest, SmoothedCameraMovesPartOfTheWayEachFrame) {
    CameraMove* follow = Camera(true, 8, 10);
    follow->SmoothFactor = 6;
    Frames(1);
    // The target (1, 2, 3) plus 5 along x and the height of 8, which lies under the cap of 10.
    const Vector3 wanted{6, 10, 3};
    float before = Vector3::Distance(follow->transform().position(), wanted);
    for (int i = 0; i < 5; ++i) {
        Frames(1);
        const float now = Vector3::Distance(follow->transform().position(), wanted);
        // At 60 frames a second a factor of 6 covers 6/60, a tenth, of the remaining way, so a gap
        // of 5 becomes 4.5 and then 4.05. Each frame is measured against the one before, so errors
        // do not add up.
        EXPECT_NEAR(now, before * (1 - 6.0f / 60.0f), 1e-3f) << i;
        before = now;
    }
}

// Speed 1, smoothness 1: every particle older than a second sits on the target, in either
// simulation space, however the system is scaled.
TEST_F(SceneEffectsTest, ParticlesOlderThanASecondReachTheTarget) {
    for (SimulationSpace space : {SimulationSpace::World, SimulationSpace::Local}) {
        SCOPED_TRACE(space == SimulationSpace::World ? "world" : "local");
        SceneObject* go = SceneObject::Create("Sparks");
        go->transform().SetPosition({-4, 0, 0});
        go->transform().SetLocalScale({2, 2, 2});
        auto* system = go->AddComponent<ParticleSystem>();
        system->simulationSpace = space;
        // With no loop and no rate, the one burst of 10 at time 0 is the sole source of particles.
        // Their life of 3 s outlasts the test's 62 frames, so the count below can be exact.
        system->loop = false;
        system->rateOverTime = 0;
        system->startSpeed = 0.5f;
        system->startLifetime = 3;
        system->bursts = {{0, 10}};
        system->Play();
        auto* pull = go->AddComponent<ParticleSystemTarget>();
        pull->Target = target;
        Frames(2);
        for (const auto& p : system->particles()) {
            // Local particles are stored in the system's own space, which is moved and scaled by
            // 2, so they are brought to world space before measuring.
            const Vector3 world = space == SimulationSpace::World ? p.position : go->transform().TransformPoint(p.position);
            EXPECT_GT(Vector3::Distance(world, target->transform().position()), 4.0f) << "young ones are barely pulled";
        }
        // With the 2 frames before, this makes 62 frames or about 1.03 s, just past the second
        // after which they must have arrived.
        Frames(60);
        // Without this check an empty system would pass, as the loop below would have nothing to
        // compare.
        ASSERT_EQ(system->particleCount(), 10);
        for (const auto& p : system->particles()) {
            const Vector3 world = space == SimulationSpace::World ? p.position : go->transform().TransformPoint(p.position);
            EXPECT_NEAR(Vector3::Distance(world, target->transform().position()), 0, 1e-3f);
        }
        DestroyImmediate(go);
    }
}

TEST_F(SceneEffectsTest, ButtonPressPlaysItsSoundAndVibratesWhenAsked) {
    struct Case { bool sound, vibrate; } cases[] = {{true, false}, {true, true}, {false, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sound << c.vibrate);
        SceneObject* go = SceneObject::Create("btn");
        auto* relay = go->AddComponent<UGUIEvent>();
        auto* effect = go->AddComponent<ButtonEffect>();
        effect->NeedSoundEffect = c.sound;
        effect->NeedVibrateEffect = c.vibrate;
        effect->SoundName = "click";
        // The effect hooks itself to the relay during this frame, so its flags have to be set
        // before it.
        Frames(1);
        EXPECT_EQ(static_cast<bool>(relay->onPointerDown), c.sound || c.vibrate) << "no handler when both are off";
        // Cleared after the hook-up and just before the press; a "click" left by an earlier case
        // would otherwise look like a sound of this one.
        SampleSound2D::sSoundKeys.clear();
        log.Clear();
        PointerEventData press;
        relay->OnPointerDown(press);
        EXPECT_EQ(SampleSound2D::sSoundKeys.count("click"), c.sound ? 1u : 0u);
        // The vibration is seen only through its log line, so the text here must match the logged
        // one letter for letter.
        EXPECT_EQ(log.Contains("vibire:Heavy"), c.vibrate);
        DestroyImmediate(go);
    }
}

}  // namespace
