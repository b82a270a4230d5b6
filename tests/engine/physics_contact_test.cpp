// Contact and trigger calls, and the layer collision matrix.
#include <string>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/PhysicsWorld.h"
#include "support/EngineTest.h"
#include "tests/engine/physics_support.h"

using namespace engine;
using namespace physics_test;

REGISTER_COMPONENT(ContactRecorder);

namespace {

using PhysicsContactTest = testing_support::EngineTest;

TEST_F(PhysicsContactTest, OneEnterAndOneExitPerTouch) {
    auto* floor = Floor(11)->AddComponent<ContactRecorder>();
    SceneObject* ball = Ball("Ball", {0, 2, 0});
    auto* rec = ball->AddComponent<ContactRecorder>();
    Frames(120);
    EXPECT_EQ(rec->enter, 1);
    EXPECT_EQ(floor->enter, 1);
    EXPECT_EQ(rec->exit, 0);
    EXPECT_GT(rec->stay, 10);  // every step while resting, asleep included

    const Collision& hit = rec->lastEnter;
    EXPECT_EQ(hit.collider->gameObject().name, "Floor");
    EXPECT_EQ(hit.gameObject()->layer(), 11);
    EXPECT_EQ(hit.rigidbody.get(), nullptr);
    ASSERT_GT(hit.contactCount(), 0);
    EXPECT_NEAR(hit.GetContact(0).normal.y, 1.0f, 1e-3f);  // from the floor toward the ball
    EXPECT_NEAR(hit.GetContact(0).point.y, 0.0f, 0.02f);
    EXPECT_EQ(hit.GetContact(0).thisCollider.get(), ball->GetComponent<Collider>());
    EXPECT_GT(hit.relativeVelocity.y, 4.0f);  // it fell about 1.5 m
    EXPECT_NEAR(floor->lastEnter.GetContact(0).normal.y, -1.0f, 1e-3f);

    ball->transform().SetPosition({0, 3, 0});
    Frames(2);
    EXPECT_EQ(rec->exit, 1);
    EXPECT_EQ(floor->exit, 1);
    Frames(120);  // lands again: a second touch
    EXPECT_EQ(rec->enter, 2);
    EXPECT_EQ(rec->exit, 1);
}

TEST_F(PhysicsContactTest, TriggersReportEntryAndExitWithoutBlocking) {
    Floor();
    SceneObject* gate = Box("Gate", {0, 2, 0}, {2, 0.5f, 2});
    gate->GetComponent<BoxCollider>()->isTrigger = true;
    auto* gateRec = gate->AddComponent<ContactRecorder>();
    SceneObject* ball = Ball("Ball", {0, 4, 0}, 0.25f);
    auto* ballRec = ball->AddComponent<ContactRecorder>();
    Frames(180);
    EXPECT_NEAR(ball->transform().position().y, 0.25f, 0.02f);  // fell through the gate
    EXPECT_EQ(gateRec->others, (std::vector<std::string>{"trigger-enter:Ball", "trigger-exit:Ball"}));
    EXPECT_EQ(ballRec->others, (std::vector<std::string>{"trigger-enter:Gate", "trigger-exit:Gate", "enter:Floor"}));
    EXPECT_GT(gateRec->triggerStay, 0);
    EXPECT_EQ(gateRec->enter, 0);
}

TEST_F(PhysicsContactTest, CallsReachTheBodysObjectForCollidersOnChildren) {
    Floor();
    SceneObject* body = SceneObject::Create("Body");
    body->transform().SetPosition({0, 2, 0});
    body->AddComponent<Rigidbody>();
    auto* bodyRec = body->AddComponent<ContactRecorder>();
    SceneObject* shape = Box("Shape", {0, 2, 0}, Vector3::one(), 0, body);
    auto* shapeRec = shape->AddComponent<ContactRecorder>();
    Frames(120);
    EXPECT_EQ(bodyRec->enter, 1);
    EXPECT_EQ(shapeRec->enter, 1);
    EXPECT_EQ(bodyRec->lastEnter.GetContact(0).thisCollider.get(), shape->GetComponent<Collider>());
}

TEST_F(PhysicsContactTest, DisablingATouchingColliderEndsTheTouch) {
    auto* floor = Floor()->AddComponent<ContactRecorder>();
    SceneObject* ball = Ball("Ball", {0, 1, 0});
    Frames(60);
    ASSERT_EQ(floor->enter, 1);
    ball->GetComponent<SphereCollider>()->SetEnabled(false);
    Frames(2);
    EXPECT_EQ(floor->exit, 1);
    ball->GetComponent<SphereCollider>()->SetEnabled(true);
    ball->transform().SetPosition({0, 1, 0});
    Frames(60);
    EXPECT_EQ(floor->enter, 2);
    // A component that destroys what it touches: no call after the destroy, no crash.
    struct Breaker : Component {
        void OnCollisionEnter(const Collision& c) override { DestroyImmediate(c.gameObject()); }
    };
    SceneObject* crusher = Box("Crusher", {5, 0.5f, 0}, Vector3::one());
    crusher->AddComponent<Breaker>();
    SceneObject* victim = Ball("Victim", {5, 2, 0});
    victim->AddComponent<ContactRecorder>();
    Ref<SceneObject> alive(victim);
    Frames(60);
    EXPECT_FALSE(alive);
}

// Runs a step of its own inside its enter call, then reads the contact it was given.
struct StepsOnEnter : Component {
    int enters = 0;
    std::string other;
    void OnCollisionEnter(const Collision& c) override {
        if (++enters == 1) Physics::Simulate(0.02f);
        other = c.collider->gameObject().name;
    }
};

TEST_F(PhysicsContactTest, CallsGoToListenersOnlyAndMayRunAStep) {
    auto* floor = Floor()->AddComponent<ContactRecorder>();
    SceneObject* ball = Ball("Ball", {0, 1, 0});
    auto* stepper = ball->AddComponent<StepsOnEnter>();
    Frames(60);
    EXPECT_EQ(stepper->enters, 1);
    EXPECT_EQ(stepper->other, "Floor") << "the nested step's calls leave this one's contact alone";
    EXPECT_EQ(floor->enter, 1);
    EXPECT_GT(floor->stay, 10);
    EXPECT_TRUE(stepper->Implements(Component::Phase::CollisionEnter));
    EXPECT_FALSE(stepper->Implements(Component::Phase::CollisionStay));
    EXPECT_FALSE(ball->GetComponent<Rigidbody>()->Implements(Component::Phase::CollisionStay));
}

TEST_F(PhysicsContactTest, IgnoredLayersPassThroughWithoutCalls) {
    auto* floor = Floor(11)->AddComponent<ContactRecorder>();
    SceneObject* ghost = Ball("Ghost", {0, 1, 0}, 0.5f, 9);
    SceneObject* solid = Ball("Solid", {3, 1, 0}, 0.5f, 10);
    Physics::IgnoreLayerCollision(9, 11);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(11, 9));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(10, 11));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(9, 40));
    Physics::IgnoreLayerCollision(9, 40);  // out of range: nothing happens
    Frames(60);
    EXPECT_LT(ghost->transform().position().y, -1.0f);
    EXPECT_NEAR(solid->transform().position().y, 0.5f, 0.02f);
    EXPECT_EQ(floor->others, (std::vector<std::string>{"enter:Solid"}));

    // Ignoring a pair already touching lets go of it; queries still see both layers.
    Physics::IgnoreLayerCollision(10, 11);
    Frames(30);
    EXPECT_LT(solid->transform().position().y, 0.0f);
    EXPECT_EQ(floor->exit, 1);
    EXPECT_TRUE(Physics::Raycast(Ray({0, 5, 0}, {0, -1, 0}), Physics::Infinity, 1 << 11));
}

// Objects on an ignored pair of layers overlap freely, on the floor they both rest on; once the
// pair is let in again, the ones already overlapping meet and push apart.
TEST_F(PhysicsContactTest, LayersLetInAgainMeetWhereTheyOverlap) {
    Floor();
    Physics::IgnoreLayerCollision(9, 9);
    SceneObject* a = Ball("A", {0, 0.5f, 0}, 0.5f, 9);
    SceneObject* b = Ball("B", {0.2f, 0.5f, 0}, 0.5f, 9);
    auto* rec = a->AddComponent<ContactRecorder>();
    Frames(30);
    auto apart = [&] { return (a->transform().position() - b->transform().position()).magnitude(); };
    EXPECT_LT(apart(), 0.3f);
    EXPECT_NEAR(a->transform().position().y, 0.5f, 0.02f);
    EXPECT_EQ(rec->others, (std::vector<std::string>{"enter:Floor"}));

    Physics::IgnoreLayerCollision(9, 9, false);
    Frames(30);
    EXPECT_GT(apart(), 0.9f);
    ASSERT_GE(rec->others.size(), 2u);
    EXPECT_EQ(rec->others[1], "enter:B");
}

// A crowd on a layer that ignores itself, dropped all from one point (spent cartridges): each
// lands on the floor and meets no other, while bodies of other layers, one of them a layer that
// ignores itself too, land on the crowd, and queries find every member.
TEST_F(PhysicsContactTest, ACrowdThatIgnoresItselfStillMeetsEverythingElse) {
    Floor();
    Physics::IgnoreLayerCollision(9, 9);
    Physics::IgnoreLayerCollision(10, 10);
    std::vector<ContactRecorder*> crowd;
    for (int i = 0; i < 12; ++i) crowd.push_back(Ball("Crowd", {0, 2, 0}, 0.5f, 9)->AddComponent<ContactRecorder>());
    Frames(60);
    for (ContactRecorder* one : crowd) {
        EXPECT_EQ(one->others, (std::vector<std::string>{"enter:Floor"}));
        EXPECT_NEAR(one->transform().position().y, 0.5f, 0.02f);
    }
    EXPECT_EQ(Physics::OverlapSphere({0, 0.5f, 0}, 0.6f, 1 << 9).size(), crowd.size());
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({0, 5, 0}, {0, -1, 0}), hit, Physics::Infinity, 1 << 9));
    EXPECT_EQ(hit.collider->gameObject().name, "Crowd");
    EXPECT_NEAR(hit.point.y, 1.0f, 0.02f);

    for (int layer : {0, 10}) {
        SCOPED_TRACE(layer);
        SceneObject* dropped = Ball("Dropped", {0, 3, 0}, 0.5f, layer);
        Frames(60);
        EXPECT_NEAR(dropped->transform().position().y, 1.5f, 0.05f) << "rests on the crowd";
        EXPECT_EQ(crowd[0]->others.back(), "enter:Dropped");
        DestroyImmediate(dropped);
    }
}

// The names of the objects in each pair of Bullet's pair cache (the pairs its narrowphase tests).
std::vector<std::pair<std::string, std::string>> PairedNames() {
    std::vector<std::pair<std::string, std::string>> names;
    auto name = [](const btBroadphaseProxy* proxy) {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* r = static_cast<const BodyRecord*>(object->getUserPointer());
        const SceneObject* o = !r ? nullptr : r->rigidbody ? &r->rigidbody->gameObject() : r->single ? &r->single->gameObject() : nullptr;
        return o ? o->name : std::string("?");
    };
    const btBroadphasePairArray& pairs = PhysicsWorld::Get().world().getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) names.emplace_back(name(pairs[i].m_pProxy0), name(pairs[i].m_pProxy1));
    return names;
}

// Spent cartridges falling in a heap, on a layer that ignores itself: the broadphase never pairs
// two of them, falling or at rest in the pool, while each is paired with the floor it lands on.
TEST_F(PhysicsContactTest, ACrowdThatIgnoresItselfIsNeverPairedWithItself) {
    Floor();
    Physics::IgnoreLayerCollision(9, 9);
    std::vector<SceneObject*> crowd;
    for (int i = 0; i < 12; ++i) crowd.push_back(Ball("Crowd", {0.1f * static_cast<float>(i), 2, 0}, 0.5f, 9));
    size_t withFloor = 0;
    for (int frame = 0; frame < 90; ++frame) {
        Frames(1);
        for (const auto& [a, b] : PairedNames()) {
            EXPECT_FALSE(a == "Crowd" && b == "Crowd") << "frame " << frame;
            if (frame == 89) withFloor += (a == "Floor") != (b == "Floor");
        }
    }
    EXPECT_EQ(withFloor, crowd.size());
    // Rested as the pool rests them: still in the broadphase, in no pair.
    for (SceneObject* o : crowd) o->SetActive(false);
    Ball("Dropped", {0, 2, 0});
    for (int frame = 0; frame < 60; ++frame) {
        Frames(1);
        for (const auto& [a, b] : PairedNames()) EXPECT_TRUE(a != "Crowd" && b != "Crowd") << "frame " << frame;
    }
    for (SceneObject* o : crowd) EXPECT_NE(o->GetComponent<Collider>()->worldState().record->object->getBroadphaseHandle(), nullptr);
}

// Queries for one layer pass by the trees kept for crowds of others, yet a crowd member given
// another layer while in the world is found under its layer now.
TEST_F(PhysicsContactTest, QueriesFindCrowdMembersUnderTheirLayerNow) {
    Physics::IgnoreLayerCollision(9, 9);
    std::vector<SceneObject*> crowd;
    for (int i = 0; i < 4; ++i) crowd.push_back(Box("Crowd", {static_cast<float>(i) * 2, 0, 0}, Vector3::one(), 9));
    auto hitsOn = [](int layer) {
        return Physics::RaycastAll(Ray({-2, 0, 0}, {1, 0, 0}), Physics::Infinity, 1 << layer).size();
    };
    EXPECT_EQ(hitsOn(9), 4u);
    EXPECT_EQ(hitsOn(12), 0u);
    crowd[2]->SetLayer(12);
    EXPECT_EQ(hitsOn(12), 1u);
    EXPECT_EQ(hitsOn(9), 3u);
    EXPECT_EQ(Physics::OverlapSphere({4, 0, 0}, 0.6f, 1 << 12).size(), 1u);
}

}  // namespace

namespace {

class TakesEnterOnly : public Component {
    COMPONENT(TakesEnterOnly)
public:
    void OnCollisionEnter(const Collision&) override {}
};
class TakesNone : public Component {
    COMPONENT(TakesNone)
};
// Declared without COMPONENT: its class cannot say what it overrides.
struct UnsaidRecorder : ContactRecorder {
    void OnTriggerStay(Collider&) override {}
};

TEST(ComponentContactCalls, AClassSaysWhichContactCallsItOverrides) {
    using P = Component::Phase;
    struct Case {
        const char* what;
        std::unique_ptr<Component> component;
        uint16_t calls;
    };
    Case cases[] = {
        {"all six", std::make_unique<ContactRecorder>(), Component::kContactCalls},
        {"enter only", std::make_unique<TakesEnterOnly>(), static_cast<uint16_t>(P::CollisionEnter)},
        {"none", std::make_unique<TakesNone>(), 0},
        {"a subclass that does not say", std::make_unique<UnsaidRecorder>(), Component::kContactCalls},
    };
    for (const Case& c : cases) EXPECT_EQ(c.component->ContactCalls(), c.calls) << c.what;
}

// Touches no component takes calls of are not gathered: a listener added later is told from then on.
TEST_F(PhysicsContactTest, AListenerAddedToObjectsThatTouchUnheardIsToldOfTheTouch) {
    Floor();
    SceneObject* ball = Ball("Ball", {0, 0.5f, 0});
    Frames(30);
    auto* rec = ball->AddComponent<ContactRecorder>();
    Frames(30);
    EXPECT_GT(rec->enter + rec->stay, 0);
    ball->transform().SetPosition({0, 3, 0});
    Frames(2);
    EXPECT_EQ(rec->exit, 1);
}

}  // namespace
