// Particle emission and life, and trails that follow their object.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Resources.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class RenderParticlesTest : public testing_support::EngineTest {
protected:
    ParticleSystem* Make(const std::string& json) {
        // Fields are read before the object wakes, as a template does.
        SceneObject* o = SceneObject::Create("Sparks");
        o->SetActive(false);
        auto* p = o->AddComponent<ParticleSystem>();
        TemplateContext ctx("test", o);
        p->Deserialize(nlohmann::json::parse(json), ctx);
        o->SetActive(true);
        return p;
    }
};

TEST_F(RenderParticlesTest, EmitsByBurstAndRate) {
    struct Case {
        const char* json;
        float seconds;
        int count;
        bool emitting;
    } cases[] = {
        {R"({"rateOverTime":0,"bursts":[{"time":0,"count":30}],"startLifetime":10,"loop":false,"duration":1})", 0.1f, 30, true},
        {R"({"rateOverTime":0,"bursts":[{"time":0.5,"count":5},{"time":0,"count":3}],"startLifetime":10,"loop":false,"duration":1})", 0.3f, 3, true},
        {R"({"rateOverTime":20,"startLifetime":10,"loop":false,"duration":1})", 2.0f, 20, false},
        {R"({"rateOverTime":0,"bursts":[{"time":0,"count":10}],"startLifetime":10,"loop":true,"duration":1})", 2.5f, 30, true},
        {R"({"rateOverTime":0,"bursts":[{"time":0,"count":10}],"startLifetime":10,"startDelay":1,"duration":1,"loop":false})", 0.5f, 0, true},
        {R"({"rateOverTime":1000,"maxParticles":50,"startLifetime":10})", 1.0f, 50, true},
        {R"({"rateOverTime":10,"startLifetime":0.5})", 3.0f, 5, true},
    };
    for (const Case& c : cases) {
        ParticleSystem* p = Make(c.json);
        p->Play();
        for (float t = 0; t < c.seconds - 1e-4f; t += 0.05f) p->Simulate(0.05f);
        EXPECT_NEAR(p->particleCount(), c.count, 1) << c.json;
        EXPECT_EQ(p->isEmitting(), c.emitting) << c.json;
        DestroyImmediate(&p->gameObject());
    }
}

TEST_F(RenderParticlesTest, ParticlesAgeFallAndFade) {
    ParticleSystem* p = Make(R"({"rateOverTime":0,"startSpeed":0,"startLifetime":2,"gravityModifier":1,
        "simulationSpace":"World","shape":{"type":"Sphere","radius":0},"loop":false,"duration":1,"colorOverLifetime":["#FFFFFF","#FFFFFF00"]})");
    p->transform().SetPosition({0, 10, 0});
    p->Play();
    p->Emit(1);
    for (int i = 0; i < 100; ++i) p->Simulate(0.01f);
    ASSERT_EQ(p->particleCount(), 1);
    EXPECT_NEAR(p->particles()[0].position.y, 10 - 0.5f * 9.81f, 0.1f);
    EXPECT_NEAR(p->particles()[0].age, 1.0f, 1e-3f);
    for (int i = 0; i < 101; ++i) p->Simulate(0.01f);
    EXPECT_EQ(p->particleCount(), 0);
    EXPECT_FALSE(p->isPlaying());
}

// A long stream: each particle leaves when its life is over, alike lifetimes or not, and the
// living stay oldest first.
TEST_F(RenderParticlesTest, TheDeadLeaveAndTheLivingKeepTheirOrder) {
    struct Case {
        const char* json;
        float expected;  // particles alive in the steady stream
    } cases[] = {
        {R"({"rateOverTime":300,"startLifetime":0.5,"startSpeed":2,"simulationSpace":"World"})", 150},
        {R"({"rateOverTime":300,"startLifetime":[0.1,0.9],"startSpeed":2,"simulationSpace":"World"})", 150},
    };
    for (const Case& c : cases) {
        ParticleSystem* p = Make(c.json);
        p->Play();
        for (int frame = 0; frame < 300; ++frame) {
            p->Simulate(1.0f / 60.0f);
            float previous = INFINITY;
            for (const ParticleSystem::Particle& particle : p->particles()) {
                ASSERT_LT(particle.age, particle.lifetime) << c.json << " frame " << frame;
                ASSERT_LE(particle.age, previous) << c.json << " frame " << frame;
                previous = particle.age;
            }
        }
        EXPECT_NEAR(p->particleCount(), c.expected, 0.15f * c.expected) << c.json;
        DestroyImmediate(&p->gameObject());
    }
}

TEST_F(RenderParticlesTest, StopClearAndChildren) {
    ParticleSystem* parent = Make(R"({"rateOverTime":100,"startLifetime":10,"playOnAwake":false})");
    SceneObject* child = SceneObject::Create("Child", &parent->gameObject());
    auto* sub = child->AddComponent<ParticleSystem>();
    sub->playOnAwake = false;
    sub->rateOverTime = 100;
    sub->startLifetime = 10;
    EXPECT_FALSE(parent->isPlaying());
    parent->Play();
    EXPECT_TRUE(sub->isEmitting());
    Frames(6);
    EXPECT_GT(parent->particleCount(), 0);
    EXPECT_GT(sub->particleCount(), 0);
    parent->Stop();
    int kept = parent->particleCount();
    Frames(3);
    EXPECT_EQ(parent->particleCount(), kept);  // nothing new, nothing died yet
    EXPECT_TRUE(parent->isPlaying());
    parent->Clear();
    EXPECT_EQ(parent->particleCount(), 0);
    EXPECT_EQ(sub->particleCount(), 0);
    EXPECT_FALSE(sub->isPlaying());
}

// A rewound system, switched off and on again as a pooled object is, plays on awake as a new one
// does: the same particles in the same places, its random picks from the start.
TEST_F(RenderParticlesTest, ARewoundSystemPlaysAsANewOne) {
    const char* json = R"({"rateOverTime":40,"startLifetime":[0.2,0.6],"startSpeed":[0.5,2],"shape":{"type":"Sphere","radius":1}})";
    auto run = [](ParticleSystem* p) {
        for (int i = 0; i < 20; ++i) p->Simulate(1.0f / 60.0f);
        std::vector<Vector3> at;
        for (const ParticleSystem::Particle& particle : p->particles()) at.push_back(particle.position);
        return at;
    };
    ParticleSystem* fresh = Make(json);
    const std::vector<Vector3> expected = run(fresh);
    ASSERT_FALSE(expected.empty());
    ParticleSystem* reused = Make(json);
    run(reused);
    run(reused);
    reused->gameObject().SetActive(false);
    reused->Rewind();
    EXPECT_EQ(reused->particleCount(), 0);
    EXPECT_FALSE(reused->isPlaying());
    reused->gameObject().SetActive(true);
    EXPECT_TRUE(reused->isPlaying()) << "plays on awake again";
    EXPECT_EQ(run(reused), expected);
}

TEST_F(RenderParticlesTest, TrailKeepsRecentPoints) {
    SceneObject* o = SceneObject::Create("Bullet");
    auto* trail = o->AddComponent<TrailRenderer>();
    trail->time = 0.1f;
    trail->minVertexDistance = 0.5f;
    for (int i = 0; i < 30; ++i) {
        o->transform().SetPosition({i * 0.25f, 0, 0});
        Frames(1);
    }
    // One point every two frames (0.5 apart), and only those of the last 0.1 s.
    EXPECT_GE(trail->positionCount(), 3);
    EXPECT_LE(trail->positionCount(), 4);
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
}

// A trail that emits nothing and shows nothing is left out of the late calls until it emits
// again, directly or by being switched on; woken, it draws behind its object as it did.
TEST_F(RenderParticlesTest, IdleTrailRestsUntilItEmitsAgain) {
    SceneObject* o = SceneObject::Create("Bullet");
    auto* trail = o->AddComponent<TrailRenderer>();
    trail->time = 0.1f;
    trail->minVertexDistance = 0.5f;
    auto fly = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            o->transform().Translate({0.25f, 0, 0});
            Frames(1);
        }
    };
    auto resting = [&] { return trail->state().phaseIndex[2] < 0; };  // its slot among the late calls
    fly(10);
    const int inFlight = trail->positionCount();
    ASSERT_GE(inFlight, 3);
    trail->SetEmitting(false);
    fly(2);
    EXPECT_GT(trail->positionCount(), 0);  // fading out, still called
    EXPECT_FALSE(resting());
    fly(10);
    EXPECT_EQ(trail->positionCount(), 0);
    EXPECT_TRUE(resting());

    trail->Clear();
    trail->SetEmitting(true);
    fly(10);
    EXPECT_FALSE(resting());
    EXPECT_EQ(trail->positionCount(), inFlight);

    // Told to emit while its object is off (a pooled bullet's trail), it wakes with the object.
    trail->SetEmitting(false);
    fly(12);
    ASSERT_TRUE(resting());
    o->SetActive(false);
    trail->SetEmitting(true);
    o->SetActive(true);
    fly(10);
    EXPECT_EQ(trail->positionCount(), inFlight);
}

TEST(RenderStrip, FacesTheEyeWithItsWidth) {
    std::vector<DynamicVertex> v;
    std::vector<uint32_t> idx;
    BuildStrip({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0.2f, 0.2f, 0.4f}, {Color::red(), Color::red(), Color::blue()},
               {1, 0, -5}, false, v, idx);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(idx.size(), 12u);
    EXPECT_NEAR(std::fabs(v[0].position.y - v[1].position.y), 0.2f, 1e-5f);
    EXPECT_NEAR(std::fabs(v[4].position.y - v[5].position.y), 0.4f, 1e-5f);
    EXPECT_NEAR(v[0].position.z, 0.0f, 1e-5f);
    EXPECT_EQ(v[5].color, Color::blue());
}

}  // namespace
