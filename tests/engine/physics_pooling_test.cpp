// Objects switched off and on again, as the object pool does with every shot: they keep what the
// world built for them, touch and are hit by nothing while off, and come back where they were
// put, at rest; edits and destruction while off are honoured.
#include <utility>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/PhysicsWorld.h"
#include "support/EngineTest.h"
#include "tests/engine/physics_support.h"

using namespace engine;
using namespace physics_test;

namespace {

using PhysicsPoolingTest = testing_support::EngineTest;

// What the world built for a collider: its Bullet object, broadphase proxy and shape.
struct Built {
    const btCollisionObject* object = nullptr;
    const btBroadphaseProxy* proxy = nullptr;
    const btCollisionShape* shape = nullptr;
};

Built BuiltFor(Collider& c) {
    Built b;
    BodyRecord* r = c.worldState().record;
    if (r && r->object) {
        b.object = r->object.get();
        b.proxy = r->object->getBroadphaseHandle();
    }
    b.shape = c.worldState().shape.get();
    return b;
}

bool HitAt(Vector3 from, const char* name) {
    RaycastHit hit;
    return Physics::Raycast(Ray(from, {0, -1, 0}), hit, 20) && hit.collider->gameObject().name == name;
}

TEST_F(PhysicsPoolingTest, ASwitchedOffObjectKeepsItsBodyProxyAndShape) {
    Floor();
    // A cartridge (capsule and body on one object) and a static brick.
    SceneObject* shell = SceneObject::Create("Shell");
    shell->transform().SetPosition({0, 0.5f, 0});
    auto* capsule = shell->AddComponent<CapsuleCollider>();
    auto* body = shell->AddComponent<Rigidbody>();
    SceneObject* brick = Box("Brick", {4, 0.5f, 0});
    Frames(30);
    const Built shellBefore = BuiltFor(*capsule);
    const Built brickBefore = BuiltFor(*brick->GetComponent<BoxCollider>());
    ASSERT_NE(shellBefore.proxy, nullptr);
    ASSERT_NE(brickBefore.proxy, nullptr);

    for (SceneObject* o : {shell, brick}) o->SetActive(false);
    Frames(2);
    EXPECT_FALSE(HitAt({0, 5, 0}, "Shell"));
    EXPECT_FALSE(HitAt({4, 5, 0}, "Brick"));
    EXPECT_FALSE(capsule->inWorld());

    // Back from the pool somewhere else, thrown.
    shell->transform().SetPosition({-3, 4, 0});
    brick->transform().SetPosition({6, 0.5f, 0});
    for (SceneObject* o : {shell, brick}) o->SetActive(true);
    body->SetVelocity({0, 2, 0});
    Frames(1);
    const Built shellAfter = BuiltFor(*capsule);
    const Built brickAfter = BuiltFor(*brick->GetComponent<BoxCollider>());
    EXPECT_EQ(shellAfter.object, shellBefore.object);
    EXPECT_EQ(shellAfter.proxy, shellBefore.proxy);
    EXPECT_EQ(shellAfter.shape, shellBefore.shape);
    EXPECT_EQ(brickAfter.object, brickBefore.object);
    EXPECT_EQ(brickAfter.proxy, brickBefore.proxy);
    EXPECT_EQ(brickAfter.shape, brickBefore.shape);
    EXPECT_TRUE(HitAt({6, 5, 0}, "Brick"));
    EXPECT_FALSE(HitAt({4, 5, 0}, "Brick"));
    EXPECT_NEAR(shell->transform().position().x, -3.0f, 1e-3f);
    EXPECT_GT(body->velocity().y, 1.0f);  // thrown up from where it was put, not from before
    Frames(240);
    EXPECT_NEAR(shell->transform().position().y, 1.0f, 0.1f);  // it lies on the floor again
}

TEST_F(PhysicsPoolingTest, ASwitchedOffObjectTouchesNothing) {
    SceneObject* floor = Floor();
    SceneObject* ball = Ball("Ball", {0, 1, 0});
    auto* recorder = ball->AddComponent<ContactRecorder>();
    Frames(120);
    ASSERT_EQ(recorder->enter, 1);
    floor->SetActive(false);
    Frames(60);
    EXPECT_EQ(recorder->exit, 1);
    EXPECT_LT(ball->transform().position().y, -1.0f);  // it fell through where the floor was
    // The ball switched off in mid-air stays there, untouched by gravity.
    ball->SetActive(false);
    const float y = ball->transform().position().y;
    floor->SetActive(true);
    Frames(60);
    EXPECT_EQ(ball->transform().position().y, y);
    EXPECT_EQ(recorder->enter, 1);
}

TEST_F(PhysicsPoolingTest, EditsWhileOffAreBuiltWhenItComesBack) {
    SceneObject* brick = Box("Brick", {0, 0.5f, 0});
    auto* box = brick->GetComponent<BoxCollider>();
    Frames(2);
    brick->SetActive(false);
    box->size = Vector3{6, 1, 1};
    Frames(2);
    EXPECT_FALSE(HitAt({2.5f, 5, 0}, "Brick"));
    brick->SetActive(true);
    EXPECT_TRUE(HitAt({2.5f, 5, 0}, "Brick"));  // a query brings the world up to date first
    // Made a trigger while off: it stops nothing when it is back.
    brick->SetActive(false);
    box->isTrigger = true;
    brick->SetActive(true);
    SceneObject* ball = Ball("Ball", {0, 2, 0});
    Frames(120);
    EXPECT_LT(ball->transform().position().y, -1.0f);
}

TEST_F(PhysicsPoolingTest, ABodySwitchedOffAloneLeavesItsCollidersStanding) {
    SceneObject* crate = SceneObject::Create("Crate");
    crate->transform().SetPosition({0, 3, 0});
    auto* body = crate->AddComponent<Rigidbody>();
    Box("Side", {1, 3, 0}, Vector3::one(), 0, crate);
    Frames(2);
    body->SetEnabled(false);
    const float y = crate->transform().position().y;
    Frames(60);
    EXPECT_EQ(crate->transform().position().y, y);
    EXPECT_TRUE(HitAt({1, 10, 0}, "Side"));  // still there, as a static collider
    body->SetEnabled(true);
    Frames(30);
    EXPECT_LT(crate->transform().position().y, y - 0.5f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({1, 10, 0}, {0, -1, 0}), hit, 20));
    EXPECT_EQ(hit.rigidbody(), body);  // it moves with the body again
}

// A body's colliders are matched to it at the next step; one switched off or destroyed before
// then is passed over, and the others still move with the body.
TEST_F(PhysicsPoolingTest, CollidersGoneBeforeTheFirstStepLeaveTheOthersWithTheirBody) {
    SceneObject* crate = SceneObject::Create("Crate");
    crate->transform().SetPosition({0, 3, 0});
    auto* body = crate->AddComponent<Rigidbody>();
    Box("Left", {-2, 3, 0}, Vector3::one(), 0, crate);
    SceneObject* middle = Box("Middle", {0, 3, 0}, Vector3::one(), 0, crate);
    SceneObject* right = Box("Right", {2, 3, 0}, Vector3::one(), 0, crate);
    SceneObject* spare = Box("Spare", {4, 3, 0}, Vector3::one(), 0, crate);
    middle->SetActive(false);
    middle->SetActive(true);  // off and on again: matched once
    DestroyImmediate(right);
    spare->SetActive(false);  // off until after the step
    Frames(1);
    const std::pair<const char*, float> standing[] = {{"Left", -2.0f}, {"Middle", 0.0f}};
    for (const auto& [name, x] : standing) {
        SCOPED_TRACE(name);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Ray({x, 10, 0}, {0, -1, 0}), hit, 20));
        EXPECT_EQ(hit.collider->gameObject().name, name);
        EXPECT_EQ(hit.rigidbody(), body);
    }
    EXPECT_TRUE(Physics::RaycastAll(Ray({2, 10, 0}, {0, -1, 0}), 20).empty());
    EXPECT_TRUE(Physics::RaycastAll(Ray({4, 10, 0}, {0, -1, 0}), 20).empty());
    spare->SetActive(true);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({4, 10, 0}, {0, -1, 0}), hit, 20));
    EXPECT_EQ(hit.rigidbody(), body);
}

// A pooled object is moved while off (back to the root when it rests, under its next parent when
// taken again): switched on, its colliders move with the body above them then, and with none
// when there is none.
TEST_F(PhysicsPoolingTest, CollidersMovedWhileOffJoinTheBodyAboveThemWhenBackOn) {
    struct Case {
        const char* what;
        bool bodyOnPart;    // the moved part has a body of its own
        bool underCrate;    // where it is switched on again: under the crate (a body), or at the root
        const char* mover;  // the body it should move with: "Part", "Crate" or none
    };
    const Case cases[] = {{"a part without a body, from the root under the crate", false, true, "Crate"},
                          {"a part without a body, from under the crate to the root", false, false, nullptr},
                          {"a part with its body, under the crate", true, true, "Part"},
                          {"a part with its body, at the root", true, false, "Part"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::Instance().Reset();
        SceneObject* crate = SceneObject::Create("Crate");
        crate->transform().SetPosition({0, 3, 0});
        crate->AddComponent<Rigidbody>()->SetIsKinematic(true);
        SceneObject* part = SceneObject::Create("Part", c.underCrate ? nullptr : crate);
        part->transform().SetPosition({2, 3, 0});
        if (c.bodyOnPart) part->AddComponent<Rigidbody>()->SetIsKinematic(true);
        Box("Side", {2, 3, 0}, Vector3::one(), 0, part);
        Frames(2);
        part->SetActive(false);
        part->transform().SetParent(nullptr, true);
        if (c.underCrate) part->transform().SetParent(&crate->transform(), true);
        part->SetActive(true);
        Frames(1);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Ray({2, 10, 0}, {0, -1, 0}), hit, 20));
        EXPECT_EQ(hit.collider->gameObject().name, "Side");
        Rigidbody* mover = hit.rigidbody();
        if (c.mover) {
            ASSERT_NE(mover, nullptr);
            EXPECT_EQ(mover->gameObject().name, c.mover);
        } else {
            EXPECT_EQ(mover, nullptr);
        }
    }
}

TEST_F(PhysicsPoolingTest, ObjectsDestroyedWhileOffLeaveNothingBehind) {
    struct Case {
        const char* what;
        bool bodyFirst;  // destroy the body before its collider, or the whole object
    };
    for (const Case& c : {Case{"the body alone, then the object", true}, Case{"the whole object", false}}) {
        SCOPED_TRACE(c.what);
        SceneObject* shell = Ball("Shell", {0, 0.5f, 0});
        Frames(2);
        shell->SetActive(false);
        Frames(1);
        if (c.bodyFirst) DestroyImmediate(shell->GetComponent<Rigidbody>());
        DestroyImmediate(shell);
        Frames(2);
        EXPECT_TRUE(Physics::RaycastAll(Ray({0, 5, 0}, {0, -1, 0}), 20).empty());
    }
    // The world still builds and steps what comes after.
    SceneObject* ball = Ball("Ball", {0, 2, 0});
    Floor();
    Frames(120);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);
}

// A piece kept switched off below a model until it breaks loose (a breakable's pieces) and made
// ready while off: switched on, it joins with the shape and Bullet body made then, unless its size
// changed meanwhile (a model growing in as its map appears), when its shape is built at its size.
TEST_F(PhysicsPoolingTest, APieceMadeReadyWhileOffJoinsWithWhatWasMadeOrAtItsSizeNow) {
    struct Case {
        const char* what;
        float scaleWhenReadied, scaleWhenJoined;
    };
    for (const Case& c : {Case{"readied at its size", 1.0f, 1.0f}, Case{"readied half grown", 0.5f, 2.0f},
                          Case{"readied while grown to nothing", 0.0f, 2.0f}}) {
        SCOPED_TRACE(c.what);
        Engine::Instance().Reset();
        Floor();
        SceneObject* model = SceneObject::Create("Model");
        model->transform().SetPosition({0, 3, 0});
        model->transform().SetLocalScale(Vector3::one() * c.scaleWhenReadied);
        SceneObject* piece = Box("Piece", {}, {2, 1, 2}, 0, model);
        piece->transform().SetLocalPosition({});
        auto* collider = piece->GetComponent<BoxCollider>();
        auto* body = piece->AddComponent<Rigidbody>();
        body->SetIsKinematic(true);
        collider->SetEnabled(false);
        Frames(2);
        collider->ReadyToJoin();
        Collider::KeepRoomToJoin();
        const btCollisionShape* readiedShape = collider->worldState().shape.get();
        const btRigidBody* readiedBody = body->record() ? body->record()->keptBody.get() : nullptr;
        ASSERT_NE(readiedBody, nullptr);
        EXPECT_FALSE(HitAt({0, 10, 0}, "Piece"));

        model->transform().SetLocalScale(Vector3::one() * c.scaleWhenJoined);
        collider->SetEnabled(true);
        body->SetIsKinematic(false);
        Frames(1);
        EXPECT_EQ(body->record()->object.get(), readiedBody);
        if (c.scaleWhenReadied == c.scaleWhenJoined) {
            EXPECT_EQ(collider->worldState().shape.get(), readiedShape);
        }
        // Hit near its corner at the size it has now.
        const float corner = 0.9f * c.scaleWhenJoined;
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Ray({corner, 10, corner}, {0, -1, 0}), hit, 20));
        EXPECT_EQ(hit.collider, collider);
        Frames(120);
        EXPECT_NEAR(piece->transform().position().y, 0.5f * c.scaleWhenJoined, 0.05f) << "it rests on the floor at its size";
    }
}

}  // namespace
