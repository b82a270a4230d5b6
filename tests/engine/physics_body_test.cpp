// Rigid bodies: falling and resting, forces, constraints, kinematic bodies and the fixed step.
#include "support/EngineTest.h"
#include "tests/engine/physics_support.h"

using namespace engine;
using namespace physics_test;

namespace {

using PhysicsBodyTest = testing_support::EngineTest;

TEST_F(PhysicsBodyTest, DroppedBallComesToRestOnTheFloor) {
    Floor();
    SceneObject* ball = Ball("Ball", {1, 3, -2});
    auto* rb = ball->GetComponent<Rigidbody>();
    Frames(60);
    EXPECT_LT(ball->transform().position().y, 3.0f);  // the transform follows the body
    Frames(240);
    Vector3 p = ball->transform().position();
    EXPECT_NEAR(p.x, 1.0f, 1e-3f);
    EXPECT_NEAR(p.y, 0.5f, 0.02f);
    EXPECT_NEAR(p.z, -2.0f, 1e-3f);
    EXPECT_LT(rb->velocity().magnitude(), 0.05f);
    EXPECT_TRUE(rb->IsSleeping());
    // Moving the transform of a resting body wakes it where it was put.
    ball->transform().SetPosition({1, 2, -2});
    Frames(2);  // at least one fixed step
    EXPECT_FALSE(rb->IsSleeping());
    EXPECT_LT(ball->transform().position().y, 2.0f);
}

TEST_F(PhysicsBodyTest, BodyOnAChildMovesItsParentsColliders) {
    Floor();
    SceneObject* body = SceneObject::Create("Body");
    body->transform().SetPosition({0, 4, 0});
    body->AddComponent<Rigidbody>();
    Box("Left", {-1, 4, 0}, Vector3::one(), 0, body);
    Box("Right", {1, 4, 0}, Vector3::one(), 0, body);
    Frames(240);
    // Both boxes stand on the floor, the body's origin between them.
    EXPECT_NEAR(body->transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(body->transform().Find("Left")->position().x, -1.0f, 0.02f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({1, 5, 0}, {0, -1, 0}), hit));
    EXPECT_EQ(hit.collider->gameObject().name, "Right");
    EXPECT_EQ(hit.rigidbody(), body->GetComponent<Rigidbody>());
    EXPECT_EQ(hit.transform(), &body->transform());
}

struct ForceCase {
    const char* what;
    ForceMode mode;
    Vector3 force;
    float mass;
    Vector3 expected;  // velocity after one 0.02 s step without gravity
};

TEST_F(PhysicsBodyTest, ForceModesChangeVelocityAsDocumented) {
    const ForceCase cases[] = {
        {"force over one step", ForceMode::Force, {100, 0, 0}, 2, {1, 0, 0}},
        {"acceleration ignores mass", ForceMode::Acceleration, {0, 50, 0}, 5, {0, 1, 0}},
        {"impulse", ForceMode::Impulse, {0, 0, 6}, 3, {0, 0, 2}},
        {"velocity change ignores mass", ForceMode::VelocityChange, {-4, 0, 0}, 9, {-4, 0, 0}},
    };
    for (const auto& c : cases) {
        SceneObject* o = Ball(c.what, {0, 10, 0});
        auto* rb = o->GetComponent<Rigidbody>();
        rb->SetMass(c.mass);
        rb->SetUseGravity(false);
        rb->AddForce(c.force, c.mode);  // before the body is in the world: kept until it is
        Physics::Simulate(0.02f);
        Vector3 v = rb->velocity();
        EXPECT_NEAR(v.x, c.expected.x, 1e-4f) << c.what;
        EXPECT_NEAR(v.y, c.expected.y, 1e-4f) << c.what;
        EXPECT_NEAR(v.z, c.expected.z, 1e-4f) << c.what;
        DestroyImmediate(o);
    }
}

TEST_F(PhysicsBodyTest, ConstraintsDragAndGravitySwitch) {
    SceneObject* pinned = Ball("Pinned", {0, 5, 0});
    auto* p = pinned->GetComponent<Rigidbody>();
    p->SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    p->SetVelocity({1, 3, 0});
    p->AddTorque({0, 10, 0}, ForceMode::Impulse);
    SceneObject* floating = Ball("Floating", {5, 5, 0});
    floating->GetComponent<Rigidbody>()->SetUseGravity(false);
    SceneObject* slowed = Ball("Slowed", {-5, 5, 0});
    auto* s = slowed->GetComponent<Rigidbody>();
    s->SetUseGravity(false);
    s->SetDrag(1.0f);
    s->SetVelocity({0, 0, 10});
    Frames(60);
    EXPECT_FLOAT_EQ(pinned->transform().position().y, 5.0f);
    EXPECT_NEAR(pinned->transform().position().x, 1.0f, 0.02f);
    EXPECT_EQ(pinned->transform().rotation(), Quaternion::identity());
    EXPECT_EQ(floating->transform().position(), Vector3(5, 5, 0));
    // A drag of 1 takes the speed down by about e^-1 in a second.
    EXPECT_NEAR(s->velocity().z, 10.0f * std::exp(-1.0f), 0.1f);
    Physics::SetGravity({0, 0, 0});
    p->SetConstraints(RigidbodyConstraints::None);
    p->SetVelocity({0, 3, 0});
    Frames(10);
    EXPECT_GT(pinned->transform().position().y, 5.4f);
}

TEST_F(PhysicsBodyTest, KinematicBodyFollowsItsTransformAndPushes) {
    SceneObject* paddle = Box("Paddle", {-3, 0.5f, 0}, {1, 1, 1});
    auto* k = paddle->AddComponent<Rigidbody>();
    k->SetIsKinematic(true);
    SceneObject* ball = Ball("Ball", {0, 0.5f, 0});
    ball->GetComponent<Rigidbody>()->SetUseGravity(false);
    for (int i = 0; i < 60; ++i) {
        paddle->transform().Translate({0.1f, 0, 0});
        Frames(1);
    }
    EXPECT_NEAR(paddle->transform().position().x, 3.0f, 1e-4f);  // nothing moves a kinematic body
    EXPECT_GT(ball->transform().position().x, 3.4f);              // the ball was pushed ahead of it
    k->MovePosition({0, 10, 0});
    Frames(2);
    EXPECT_EQ(paddle->transform().position(), Vector3(0, 10, 0));
    EXPECT_EQ(k->position(), Vector3(0, 10, 0));
}

// A breakable's pieces: kinematic bodies whose colliders wait switched off, set free on a hit.
TEST_F(PhysicsBodyTest, AKinematicBodyWithNothingToCollideJoinsWhenItGetsAShape) {
    Floor();
    SceneObject* piece = Box("Piece", {0, 2, 0});
    auto* col = piece->GetComponent<BoxCollider>();
    col->SetEnabled(false);
    auto* body = piece->AddComponent<Rigidbody>();
    body->SetIsKinematic(true);
    Frames(10);
    EXPECT_EQ(body->body(), nullptr) << "nothing for the world to do";
    piece->transform().SetPosition({0, 3, 0});
    Frames(2);
    EXPECT_EQ(piece->transform().position(), Vector3(0, 3, 0));
    body->SetIsKinematic(false);
    col->SetEnabled(true);
    body->SetVelocity({1, 0, 0});
    Frames(120);
    EXPECT_NE(body->body(), nullptr);
    EXPECT_NEAR(piece->transform().position().y, 0.5f, 0.05f) << "it fell onto the floor";
    EXPECT_GT(piece->transform().position().x, 0.1f) << "with the speed it was given";
}

// A piece knocked off the map: past the fall limit (1000 below) it falls asleep where it is, and
// another one falling onto it passes through; a push moves it on, and it sleeps again.
TEST_F(PhysicsBodyTest, ABodyFallenFarBelowTheMapSleepsThereAndMeetsNothing) {
    SceneObject* first = Ball("First", {0, -990, 0});
    SceneObject* second = Ball("Second", {0.2f, -950, 0});
    auto* a = first->GetComponent<Rigidbody>();
    auto* b = second->GetComponent<Rigidbody>();
    auto* calls = first->AddComponent<ContactRecorder>();
    Frames(120);
    const float rest = first->transform().position().y;
    EXPECT_TRUE(a->IsSleeping());
    EXPECT_LT(rest, -1000.0f);
    EXPECT_GT(rest, -1001.0f) << "stopped as it passed the limit";
    EXPECT_FALSE(b->IsSleeping()) << "still above the limit";
    Frames(120);
    EXPECT_TRUE(b->IsSleeping());
    EXPECT_LT(std::abs(second->transform().position().y - rest), 1.0f) << "the two overlap";
    EXPECT_EQ(first->transform().position().y, rest);
    EXPECT_EQ(calls->enter, 0);
    a->AddForce({0, -5, 0}, ForceMode::VelocityChange);
    Frames(2);
    EXPECT_LT(first->transform().position().y, rest);
    EXPECT_TRUE(a->IsSleeping());
}

// A shot: a body with no collider flies on its velocity, and a collider added on the way is
// found where the body is then.
TEST_F(PhysicsBodyTest, ABodyWithoutCollidersFliesAndIsFoundOnceItGetsOne) {
    SceneObject* shot = SceneObject::Create("Shot");
    auto* body = shot->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    body->SetVelocity({0, 0, 5});
    Frames(60);
    EXPECT_NEAR(shot->transform().position().z, 5.0f, 0.1f);
    EXPECT_TRUE(Physics::RaycastAll(Ray({0, 0, -1}, {0, 0, 1})).empty());
    shot->AddComponent<SphereCollider>();
    Frames(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({0, 0, -1}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.collider->gameObject().name, "Shot");
    EXPECT_NEAR(hit.point.z, shot->transform().position().z - 0.5f, 0.05f);
}

// A bullet in flight (no collider, force, gravity, drag or spin) slides along its velocity as a
// body in Bullet's world does, keeping the turn it was fired with exactly; spun, it turns.
TEST_F(PhysicsBodyTest, ACoastingBodyWithoutCollidersSlidesKeepingItsTurn) {
    const Quaternion turn = Quaternion::Euler(10, 20, 30);
    const Vector3 velocity{1, 2, 5};
    SceneObject* shot = SceneObject::Create("Shot");
    SceneObject* ball = Ball("Ball", {0, 0, 0}, 0.1f);
    for (SceneObject* o : {shot, ball}) {
        o->transform().SetRotation(turn);
        auto* rb = o->GetComponent<Rigidbody>() ? o->GetComponent<Rigidbody>() : o->AddComponent<Rigidbody>();
        rb->SetUseGravity(false);
        rb->SetVelocity(velocity);
    }
    const Quaternion set = shot->transform().rotation();
    Frames(60);  // 50 steps, 1 s
    EXPECT_LT((shot->transform().position() - velocity).magnitude(), 1e-4f);
    EXPECT_LT((shot->transform().position() - ball->transform().position()).magnitude(), 1e-5f);
    EXPECT_EQ(shot->transform().rotation(), set);
    auto* rb = shot->GetComponent<Rigidbody>();
    rb->SetAngularVelocity({0, 2, 0});
    Frames(6);
    EXPECT_GT(Quaternion::Angle(shot->transform().rotation(), set), 5.0f);
}

// A body with no collider is moved outside Bullet's world: gravity, forces, drag and spin act on
// it as on a body with a collider, nothing else near.
TEST_F(PhysicsBodyTest, ABodyWithoutCollidersMovesAsOneWithThem) {
    SceneObject* bare = SceneObject::Create("Bare");
    bare->transform().SetPosition({0, 10, 0});
    SceneObject* ball = Ball("Ball", {0, 10, 0});
    for (SceneObject* o : {bare, ball}) {
        auto* rb = o->GetComponent<Rigidbody>() ? o->GetComponent<Rigidbody>() : o->AddComponent<Rigidbody>();
        rb->SetDrag(0.5f);
        rb->SetVelocity({3, 0, 0});
        rb->AddForce({0, 0, 20}, ForceMode::Impulse);
        rb->AddTorque({0, 1, 0}, ForceMode::Impulse);
    }
    Frames(30);
    auto* bareBody = bare->GetComponent<Rigidbody>();
    auto* ballBody = ball->GetComponent<Rigidbody>();
    EXPECT_LT(bare->transform().position().y, 9.5f) << "it fell";
    EXPECT_GT(bare->transform().position().z, 1.0f) << "pushed";
    EXPECT_LT((bare->transform().position() - ball->transform().position()).magnitude(), 1e-3f);
    EXPECT_LT((bareBody->velocity() - ballBody->velocity()).magnitude(), 1e-3f);
    EXPECT_GT(bareBody->angularVelocity().magnitude(), 0.01f);
    EXPECT_LT((bareBody->angularVelocity() - ballBody->angularVelocity()).magnitude(), 0.05f);
    bareBody->SetEnabled(false);  // pooled: it stays where it is, and flies again when back
    const Vector3 at = bare->transform().position();
    Frames(10);
    EXPECT_EQ(bare->transform().position(), at);
    bareBody->SetEnabled(true);
    bareBody->SetUseGravity(false);
    bareBody->SetVelocity({0, 0, 6});
    Frames(1);
    bare->transform().SetPosition({0, 20, 0});  // in flight, put somewhere else
    Frames(30);
    EXPECT_NEAR(bare->transform().position().z, 2.65f, 0.1f);  // 0.5 s at 6, with its drag
    EXPECT_NEAR(bare->transform().position().y, 20.0f, 1e-3f);
}

TEST_F(PhysicsBodyTest, FixedStepFollowsTheSettableStep) {
    struct StepCounter : Component {
        int steps = 0;
        void FixedUpdate() override { ++steps; }
    };
    SceneObject* ball = Ball("Ball", {0, 100, 0});
    auto* counter = ball->AddComponent<StepCounter>();
    auto* rb = ball->GetComponent<Rigidbody>();
    Time::SetFixedDeltaTime(0.01f);
    Frames(1, 0.05);
    EXPECT_EQ(counter->steps, 5);
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.05f, 1e-4f);
    // Bullet time: a slower clock and a shorter step keep the same number of steps a frame.
    Time::SetTimeScale(0.3f);
    Time::SetFixedDeltaTime(0.3f * 0.02f);
    Frames(1, 0.1);
    EXPECT_EQ(counter->steps, 10);
    EXPECT_NEAR(rb->velocity().y, -9.81f * (0.05f + 0.03f), 1e-3f);
}

// A body tumbling about an axis that is not one of its own keeps its angular momentum: its spin
// axis wanders as a free body's does. A body that never spins is left to fall straight.
TEST_F(PhysicsBodyTest, ATumblingBodyKeepsItsAngularMomentum) {
    const Vector3 size{1, 2, 4};
    SceneObject* brick = Box("Brick", {0, 10, 0}, size);
    auto* rb = brick->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetAngularDrag(0);
    SceneObject* still = Box("Still", {5, 10, 0}, size);
    auto* fall = still->AddComponent<Rigidbody>();
    Frames(1);
    const Vector3 w0{0.5f, 2.0f, 0.3f};
    rb->SetAngularVelocity(w0);
    // The box's inertia about its own axes (mass 1).
    const Vector3 inertia{(size.y * size.y + size.z * size.z) / 12, (size.x * size.x + size.z * size.z) / 12,
                          (size.x * size.x + size.y * size.y) / 12};
    auto momentum = [&] {
        const Quaternion q = rb->rotation();
        const Vector3 local = q.inverse() * rb->angularVelocity();
        return q * Vector3::Scale(inertia, local);
    };
    const Vector3 l0 = momentum();
    Frames(60);
    EXPECT_LT((momentum() - l0).magnitude(), 0.05f * l0.magnitude());
    EXPECT_GT(Vector3::Angle(rb->angularVelocity(), w0), 5.0f);  // the spin axis moved
    EXPECT_EQ(fall->angularVelocity(), Vector3::zero());
    EXPECT_EQ(still->transform().rotation(), Quaternion::identity());
    EXPECT_NEAR(still->transform().position().x, 5.0f, 1e-6f);
}

}  // namespace
