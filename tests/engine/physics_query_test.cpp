// Ray, sweep and overlap queries against a small scene along +z.
#include <cmath>
#include <functional>

#include "support/EngineTest.h"
#include "tests/engine/physics_support.h"
#include "engine/render/Mesh.h"

using namespace engine;
using namespace physics_test;

namespace {

// These tests ask a small scene along +z for what rays, swept shapes and overlap spheres meet, and
// compare the names, distances and points with values worked out from the layout. The fixture
// builds the scene afresh for each of its tests; the later tests add objects on layers or lines of
// their own, so that a mask or another ray keeps the two apart. Queries are made right after an
// edit or a move, mostly without running a frame. The box test near the end starts without this
// scene.
class PhysicsQueryTest : public testing_support::EngineTest {
protected:
    // Objects are ordered by z, so the order of creation is the order in which a ray from the
    // origin meets them. The layers differ so that a mask can pick out single objects: 18 the
    // trigger, 17 the target and the two switched-off boxes, 8 the backdrop, 13 the mover, 19 the
    // box on the rig.
    void SetUp() override {
        EngineTest::SetUp();
        Box("Trigger", {0, 0, 2}, Vector3::one(), 18)->GetComponent<BoxCollider>()->isTrigger = true;
        SceneObject* target = SceneObject::Create("Target");
        target->SetLayer(17);
        target->transform().SetPosition({0, 0, 3});
        target->AddComponent<SphereCollider>();
        // Spans z = 3.5 to 4.5 between the target and the backdrop, so if it were wrongly in the
        // world it would turn up as an extra name in the lists. The pointer is kept because one
        // test switches it on later.
        inactive = Box("Inactive", {0, 0, 4}, Vector3::one(), 17);
        inactive->SetActive(false);
        Box("Disabled", {0, 0, 4.5f}, {1, 1, 0.2f}, 17)->GetComponent<BoxCollider>()->SetEnabled(false);
        Box("Backdrop", {0, 0, 5}, Vector3::one(), 8);
        // A kinematic body and a static collider under a parent, both moved onto the line by
        // their transforms after the world has seen them elsewhere.
        SceneObject* mover = Box("Mover", {10, 0, 6}, Vector3::one(), 13);
        mover->AddComponent<Rigidbody>()->SetIsKinematic(true);
        SceneObject* rig = SceneObject::Create("Rig");
        rig->transform().SetPosition({-10, 0, 0});
        // Placed in world space under a rig at x = -10, which leaves it at (0, 0, 7) relative to
        // the rig. Moving the rig to the origin therefore puts it on the line without touching its
        // own transform.
        Box("OnRig", {-10, 0, 7}, Vector3::one(), 19, rig);
        // This query must come before the two moves: it makes the world take in the old places, so
        // later tests show that moves are noticed and not just that first placements are right.
        EXPECT_EQ(Physics::RaycastAll(line).size(), 3u);  // Trigger, Target, Backdrop
        mover->transform().SetPosition({0, 0, 6});
        rig->transform().SetPosition({0, 0, 0});
    }
    Ray line{{0, 0, 0}, {0, 0, 1}};
    SceneObject* inactive = nullptr;
};

// One row of the ray table. The global trigger switch matters where triggers is UseGlobal; Ignore
// and Collide are expected to override it.
struct RayCase {
    const char* what;
    float maxDistance;
    int mask;
    QueryTriggerInteraction triggers;
    bool globalTriggers;
    std::vector<std::string> expected;
};

TEST_F(PhysicsQueryTest, RaycastAllFindsEveryColliderNearestFirst) {
    // Near faces lie at 1.5, 2.5, 4.5, 5.5 and 6.5. The short ray of length 3 thus keeps the first
    // two and stops before the backdrop at 4.5.
    const RayCase cases[] = {
        {"everything", Physics::Infinity, Physics::AllLayers, QueryTriggerInteraction::UseGlobal, true,
         {"Trigger", "Target", "Backdrop", "Mover", "OnRig"}},
        {"triggers ignored", Physics::Infinity, Physics::AllLayers, QueryTriggerInteraction::Ignore, true,
         {"Target", "Backdrop", "Mover", "OnRig"}},
        {"triggers off globally", Physics::Infinity, Physics::AllLayers, QueryTriggerInteraction::UseGlobal, false,
         {"Target", "Backdrop", "Mover", "OnRig"}},
        {"triggers asked for", Physics::Infinity, Physics::AllLayers, QueryTriggerInteraction::Collide, false,
         {"Trigger", "Target", "Backdrop", "Mover", "OnRig"}},
        {"backdrop layer only", Physics::Infinity, 1 << 8, QueryTriggerInteraction::UseGlobal, true, {"Backdrop"}},
        {"targets and bosses", Physics::Infinity, LayerMask::Of({13, 17}), QueryTriggerInteraction::UseGlobal, true,
         {"Target", "Mover"}},
        {"short ray", 3.0f, Physics::AllLayers, QueryTriggerInteraction::UseGlobal, true, {"Trigger", "Target"}},
        {"no layers", Physics::Infinity, 0, QueryTriggerInteraction::UseGlobal, true, {}},
    };
    for (const auto& c : cases) {
        // Set anew for each row, since the switch outlives a query and a row that turned it off
        // would otherwise change the next one.
        Physics::SetQueriesHitTriggers(c.globalTriggers);
        EXPECT_EQ(Names(Physics::RaycastAll(line, c.maxDistance, c.mask, c.triggers)), c.expected) << c.what;
        RaycastHit first;
        bool any = Physics::Raycast(line, first, c.maxDistance, c.mask, c.triggers);
        // Stops the test on a mismatch, so that front() below is not called on an empty list. The
        // single-hit query must agree with the list on whether there is a hit and on which is
        // nearest.
        ASSERT_EQ(any, !c.expected.empty()) << c.what;
        if (any) {
            EXPECT_EQ(first.collider->gameObject().name, c.expected.front()) << c.what;
        }
    }
}

TEST_F(PhysicsQueryTest, RaycastAllIntoAKeptListGivesTheSameHits) {
    // Seven empty hits are more than the five expected, so leftovers would show in the count as
    // well as in the comparison with the returned list.
    std::vector<RaycastHit> hits(7);  // what was in the list goes
    ASSERT_EQ(Physics::RaycastAll(line, hits), 5);
    auto returned = Physics::RaycastAll(line);
    ASSERT_EQ(returned.size(), hits.size());
    for (size_t i = 0; i < hits.size(); ++i) {
        EXPECT_EQ(hits[i].collider.get(), returned[i].collider.get()) << i;
        EXPECT_FLOAT_EQ(hits[i].distance, returned[i].distance) << i;
    }
    // Remembers where the list's storage is. The next query finds fewer hits, so it can reuse that
    // storage, and an unchanged address shows that no new one was allocated.
    const RaycastHit* room = hits.data();
    EXPECT_EQ(Physics::RaycastAll(line, hits, 3.6f), 2);  // Trigger, Target
    EXPECT_EQ(hits.data(), room) << "the list keeps its room";
    // This ray starts far above the scene and points away from it. A query that finds nothing must
    // still empty the list, or the two hits of the query before would remain.
    EXPECT_EQ(Physics::RaycastAll(Ray({0, 50, 0}, {0, 1, 0}), hits), 0);
    EXPECT_TRUE(hits.empty());
}

TEST_F(PhysicsQueryTest, HitsCarryPointNormalDistanceAndBody) {
    auto hits = Physics::RaycastAll(line);
    ASSERT_EQ(hits.size(), 5u);
    // Near faces in hit order: each centre less half a unit, such as 3 - 0.5 = 2.5 for the target.
    // The ray starts at z = 0 with unit direction, so the same number serves as distance and as
    // the point's z.
    const float near[] = {1.5f, 2.5f, 4.5f, 5.5f, 6.5f};
    for (size_t i = 0; i < hits.size(); ++i) {
        EXPECT_NEAR(hits[i].distance, near[i], 1e-3f) << i;
        EXPECT_NEAR(hits[i].point.z, near[i], 1e-3f) << i;
        EXPECT_NEAR(hits[i].normal.z, -1.0f, 1e-3f) << i;
    }
    // Index 3 is the mover, which has a body on its own object; index 1 is the target, a collider
    // without one, so its hit names no body and gives the collider's own transform.
    EXPECT_EQ(hits[3].rigidbody(), hits[3].collider->GetComponent<Rigidbody>());
    EXPECT_EQ(hits[1].rigidbody(), nullptr);
    EXPECT_EQ(hits[1].transform(), &hits[1].collider->transform());
}

TEST_F(PhysicsQueryTest, CollidersLeaveTheWorldWhenDisabledDeactivatedOrDestroyed) {
    SceneObject* backdrop = SceneObject::Find("Backdrop");
    // Filled while the backdrop still exists and held across its destruction, to check at the end
    // what an old hit says about a collider that is gone.
    RaycastHit kept;
    ASSERT_TRUE(Physics::Raycast(line, kept, Physics::Infinity, 1 << 8));

    backdrop->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast(line, Physics::Infinity, 1 << 8));
    backdrop->GetComponent<BoxCollider>()->SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast(line, Physics::Infinity, 1 << 8));
    backdrop->SetActive(false);
    EXPECT_FALSE(Physics::Raycast(line, Physics::Infinity, 1 << 8));
    // Switched on again before it is destroyed, so that the miss after the frame comes from the
    // destruction and not from the object still being inactive.
    backdrop->SetActive(true);
    Destroy(backdrop);
    Frames(1);
    EXPECT_FALSE(Physics::Raycast(line, Physics::Infinity, 1 << 8));
    EXPECT_FALSE(kept.collider);  // a kept hit no longer names the destroyed collider

    // This box was deactivated in SetUp before any query ran, so here it joins the world for the
    // first time. Its face at 3.5 puts it behind the target at 2.5.
    inactive->SetActive(true);
    EXPECT_EQ(Names(Physics::RaycastAll(line, Physics::Infinity, 1 << 17)), (std::vector<std::string>{"Target", "Inactive"}));
}

// Both settings are first moved off their defaults, so the checks fail if the reset clears the
// scene but leaves the layer pairs or gravity behind.
TEST_F(PhysicsQueryTest, EngineResetEmptiesTheWorld) {
    Physics::IgnoreLayerCollision(3, 4);
    Physics::SetGravity({0, -1, 0});
    engine().Reset();
    EXPECT_TRUE(Physics::RaycastAll(line).empty());
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 4));
    EXPECT_FLOAT_EQ(Physics::gravity().y, -9.81f);
}

TEST_F(PhysicsQueryTest, SweepsAndOverlaps) {
    RaycastHit hit;
    // The sphere stops when its surface meets the backdrop's face at z = 4.5.
    ASSERT_TRUE(Physics::SphereCast(line, 0.25f, hit, Physics::Infinity, 1 << 8));
    EXPECT_NEAR(hit.distance, 4.25f, 0.02f);
    EXPECT_NEAR(hit.point.z, 4.5f, 0.02f);
    // Swept hits come nearest first as ray hits do: the sphere's centre travels 4.25 to the
    // backdrop and 5.25 to the mover.
    EXPECT_EQ(Names(Physics::SphereCastAll(line, 0.25f, Physics::Infinity, LayerMask::Of({8, 13}))),
              (std::vector<std::string>{"Backdrop", "Mover"}));
    // A capsule lying along x beside the backdrop: only its end cap grazes the edge at x = 0.5,
    // when the cap's centre is sqrt(0.2^2 - 0.1^2) short of the face.
    ASSERT_TRUE(Physics::CapsuleCast({0.6f, 0, 0}, {1.2f, 0, 0}, 0.2f, {0, 0, 1}, hit, Physics::Infinity, 1 << 8));
    // The cap's centre is at x = 0.6, 0.1 from the edge, so contact comes at about 4.5 - 0.173 =
    // 4.327. A capsule treated as a box would stop at 4.3, just outside the tolerance.
    EXPECT_NEAR(hit.distance, 4.5f - std::sqrt(0.03f), 0.02f);
    // Now the cap's centre is 0.3 from the edge, more than the radius of 0.2, so the sweep passes
    // by.
    EXPECT_FALSE(Physics::CapsuleCast({0.8f, 0, 0}, {1.4f, 0, 0}, 0.2f, {0, 0, 1}, hit, Physics::Infinity, 1 << 8));
    // Swept 5 units with radius 0.1, the capsule reaches the target after 2.4 and the backdrop
    // after 4.4. The mover would need 5.4, and the trigger is left out by Ignore.
    EXPECT_EQ(Physics::CapsuleCastAll({-1, 0, 0}, {1, 0, 0}, 0.1f, {0, 0, 1}, 5.0f, Physics::AllLayers,
                                      QueryTriggerInteraction::Ignore).size(), 2u);

    auto near = Physics::OverlapSphere({0, 0, 2.5f}, 0.6f);
    ASSERT_EQ(near.size(), 2u);  // the trigger's back face and the target sphere
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 2.5f}, 0.6f, Physics::AllLayers, QueryTriggerInteraction::Ignore).size(), 1u);
    EXPECT_TRUE(Physics::OverlapSphere({0, 5, 2.5f}, 0.6f).empty());
}

// Scaled by 2, the cube reaches from z = 9 to z = 11. The ray crosses both its front and its back,
// yet the collider must give one hit, at the front.
TEST_F(PhysicsQueryTest, MeshColliderHitsOncePerColliderAtItsNearestFace) {
    SceneObject* o = SceneObject::Create("Crate");
    o->SetLayer(20);
    o->transform().SetPosition({0, 0, 10});
    o->transform().SetLocalScale({2, 2, 2});
    // CreatePrimitive gives a fresh mesh. The vertices are edited below, which would change other
    // users of the mesh if it were the shared one.
    o->AddComponent<MeshCollider>()->sharedMesh = Mesh::CreatePrimitive(PrimitiveType::Cube);
    auto hits = Physics::RaycastAll(line, Physics::Infinity, 1 << 20);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].distance, 9.0f, 1e-3f);
    EXPECT_GE(hits[0].triangleIndex, 0);

    // A mesh edited in place is picked up once it is marked modified.
    auto* mc = o->GetComponent<MeshCollider>();
    // Halving the vertices makes the cube half a unit wide before scaling and one unit after it,
    // so the near face moves from 9 to 9.5. The edit goes straight into the vertex list, hence the
    // call that marks it.
    for (auto& v : mc->sharedMesh->vertices) v = v * 0.5f;
    mc->sharedMesh->MarkModified();
    ASSERT_TRUE(Physics::Raycast(line, hits[0], Physics::Infinity, 1 << 20));
    EXPECT_NEAR(hits[0].distance, 9.5f, 1e-3f);
}

// Field edits with nothing moving are seen by the very next query.
TEST_F(PhysicsQueryTest, ShapeFieldEditsAreSeenByTheNextQuery) {
    SceneObject* o = SceneObject::Create("Edited");
    o->SetLayer(21);
    o->transform().SetPosition({0, 0, 20});
    auto* box = o->AddComponent<BoxCollider>();
    auto* sphere = o->AddComponent<SphereCollider>();
    auto* capsule = o->AddComponent<CapsuleCollider>();
    // All three colliders sit on one object and would answer the same ray, so one at a time is
    // left enabled for the distance to belong to a known shape.
    sphere->SetEnabled(false);
    capsule->SetEnabled(false);
    struct Case {
        const char* what;
        std::function<void()> edit;
        float distance;  // of the nearest hit, or -1 for none
    };
    // The rows build on each other and must run in this order. With size 4 the box starts at 20 -
    // 2 = 18, and the centre shift of 1 then makes that 19. The capsule of height 6 along z ends
    // at 20 - 3 = 17 whatever its radius; turned across the ray, its radius of 0.25 decides,
    // giving 19.75; with the sphere's radius of 3 it is back at 17.
    const Case cases[] = {
        {"box as built", [] {}, 19.5f},
        {"box size", [&] { box->size = {4, 4, 4}; }, 18.0f},
        {"box center", [&] { box->center = {0, 0, 1}; }, 19.0f},
        {"box made a trigger", [&] { box->isTrigger = true; }, -1.0f},
        {"sphere radius", [&] { box->SetEnabled(false), sphere->SetEnabled(true), sphere->radius = 3; }, 17.0f},
        {"capsule height along z", [&] { sphere->SetEnabled(false), capsule->SetEnabled(true), capsule->direction = 2, capsule->height = 6; }, 17.0f},
        {"capsule radius", [&] { capsule->radius = 0.25f; }, 17.0f},
        {"capsule across the ray", [&] { capsule->direction = 0; }, 19.75f},
        {"capsule radius copied from the sphere", [&] { capsule->radius = sphere->radius; }, 17.0f},
    };
    RaycastHit hit;
    for (const auto& c : cases) {
        c.edit();
        // Ignoring triggers is what makes the trigger row a miss: the box is still there, but this
        // query passes through it.
        const bool any = Physics::Raycast(line, hit, Physics::Infinity, 1 << 21, QueryTriggerInteraction::Ignore);
        ASSERT_EQ(any, c.distance >= 0) << c.what;
        if (any) {
            EXPECT_NEAR(hit.distance, c.distance, 5e-3f) << c.what;  // round shapes hit a hair early
        }
    }
}

// Each query sees every move made since the one before it, however the collider was moved: its
// parent, its body, its own transform, a scale, or a move while it was switched off.
TEST_F(PhysicsQueryTest, MovesAreSeenByTheNextQuery) {
    // Runs parallel to the fixture's line at x = 30, so none of its objects can be met here.
    const Ray side{{30, 0, 0}, {0, 0, 1}};
    // Searches the hits by name because several of these boxes can lie on the ray at once. A real
    // distance is not negative, so -1 can stand for a miss.
    auto distanceTo = [&](const char* name) {
        for (const RaycastHit& hit : Physics::RaycastAll(side, Physics::Infinity, 1 << 22))
            if (hit.collider->gameObject().name == name) return hit.distance;
        return -1.0f;
    };
    SceneObject* rig = SceneObject::Create("Rig");
    rig->transform().SetPosition({30, 10, 0});
    SceneObject* held = Box("Held", {30, 10, 10}, Vector3::one(), 22, rig);
    SceneObject* carrier = SceneObject::Create("Carrier");
    carrier->transform().SetPosition({30, 20, 0});
    carrier->AddComponent<Rigidbody>()->SetIsKinematic(true);
    SceneObject* part = Box("Part", {30, 20, 8}, Vector3::one(), 22, carrier);
    // A piece of a whole breakable: a kinematic body with its collider off, idle in the world.
    SceneObject* whole = SceneObject::Create("Whole");
    whole->transform().SetPosition({30, 30, 0});
    SceneObject* piece = SceneObject::Create("Piece", whole);
    piece->AddComponent<Rigidbody>()->SetIsKinematic(true);
    // The body is on the piece, the collider on its child and the movement on the grandparent, so
    // a change of place has to pass through two parents to reach the collider.
    SceneObject* chunk = Box("Chunk", {30, 30, 10}, Vector3::one(), 22, piece);
    chunk->GetComponent<BoxCollider>()->SetEnabled(false);
    // These queries let the world settle with both boxes off the line, at y = 10 and y = 20,
    // before the first move is made.
    ASSERT_EQ(distanceTo("Held"), -1.0f);
    ASSERT_EQ(distanceTo("Part"), -1.0f);
    struct Case {
        const char* what;
        std::function<void()> move;
        const char* name;
        float distance;  // -1 for no hit
    };
    // Each row starts where the one before left off. Held is first centred at z = 10; scaled by 3
    // along z its face is at 10 - 1.5 = 8.5, and moved to 14 it is at 12.5. Doubling the rig
    // doubles both the offset and the half size: 28 - 3 = 25.
    const Case cases[] = {
        {"a static collider's parent moved", [&] { rig->transform().SetPosition({30, 0, 0}); }, "Held", 9.5f},
        {"a body moved with its child's collider", [&] { carrier->transform().SetPosition({30, 0, 0}); }, "Part", 7.5f},
        {"a collider's object moved on its body", [&] { part->transform().SetLocalPosition({0, 0, 6}); }, "Part", 5.5f},
        {"a collider scaled", [&] { held->transform().SetLocalScale({1, 1, 3}); }, "Held", 8.5f},
        {"a collider's object moved", [&] { held->transform().SetLocalPosition({0, 0, 14}); }, "Held", 12.5f},
        {"a collider's parent scaled", [&] { rig->transform().SetLocalScale({2, 2, 2}); }, "Held", 25.0f},
        {"a collider switched off", [&] { held->GetComponent<BoxCollider>()->SetEnabled(false); }, "Held", -1.0f},
        {"its parent scaled back while it was off, then switched on",
         [&] {
             rig->transform().SetLocalScale(Vector3::one());
             // Querying here makes the world deal with the move while the collider is off. Without
             // it, the move and the switching on would reach the next query together.
             EXPECT_EQ(distanceTo("Held"), -1.0f);
             held->GetComponent<BoxCollider>()->SetEnabled(true);
         },
         "Held", 12.5f},
        {"a body moved while its object was inactive",
         [&] {
             carrier->SetActive(false);
             EXPECT_EQ(distanceTo("Part"), -1.0f);
             // Part keeps its local z of 6, so with the carrier at -2 its centre is at 4 and its
             // face at 3.5.
             carrier->transform().SetPosition({30, 0, -2});
             carrier->SetActive(true);
         },
         "Part", 3.5f},
        {"an idle body carried by its parent, then its collider switched on",
         [&] {
             whole->transform().SetPosition({30, 0, 0});
             // As with the box on the rig, a query falls between two moves made while the collider
             // is off. The second move takes the chunk from z = 10 to 14, so a face at 13.5 shows
             // that the later place is used.
             EXPECT_EQ(distanceTo("Chunk"), -1.0f);
             whole->transform().SetPosition({30, 0, 4});
             chunk->GetComponent<BoxCollider>()->SetEnabled(true);
         },
         "Chunk", 13.5f},
    };
    for (const auto& c : cases) {
        c.move();
        EXPECT_NEAR(distanceTo(c.name), c.distance, 1e-3f) << c.what;
    }
}

// Four ways to have no usable shape, all on layer 9 along -z: a box of zero size, a box scaled to
// zero, a triangle whose corners coincide, and a mesh whose index 7 points past its three
// vertices.
TEST_F(PhysicsQueryTest, DegenerateCollidersAndRaysHitNothing) {
    SceneObject* flat = Box("Flat", {0, 0, -3}, {0, 0, 0}, 9);
    SceneObject* shrunk = Box("Shrunk", {0, 0, -5}, Vector3::one(), 9);
    shrunk->transform().SetLocalScale(Vector3::zero());
    SceneObject* point = SceneObject::Create("Point");
    point->SetLayer(9);
    point->AddComponent<MeshCollider>()->SetTriangles({{0, 0, -7}, {0, 0, -7}, {0, 0, -7}}, {0, 1, 2});
    SceneObject* broken = SceneObject::Create("Broken");
    broken->SetLayer(9);
    broken->AddComponent<MeshCollider>()->SetTriangles({{-1, -1, -9}, {1, -1, -9}, {0, 1, -9}}, {0, 1, 7});
    Ray back({0, 0, 0}, {0, 0, -1});
    EXPECT_TRUE(Physics::RaycastAll(back, Physics::Infinity, 1 << 9).empty());
    EXPECT_TRUE(log.Contains("indices out of range"));
    EXPECT_FALSE(flat->GetComponent<BoxCollider>()->inWorld());

    // Zero-length and pointless queries.
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(Vector3::zero(), Vector3::zero(), hit));
    EXPECT_FALSE(Physics::Raycast(line, hit, 0.0f));
    // NaN compares false with every number, so a length test has to be worded so that NaN ends up
    // as a miss.
    EXPECT_FALSE(Physics::Raycast(line, hit, std::nanf("")));
    EXPECT_TRUE(Physics::RaycastAll(Ray({0, 0, 0}, {0, 0, 0})).empty());
    // A plain ray along this line does hit, so the miss comes from the zero radius: the sweep does
    // not fall back to a ray. The overlap below likewise finds nothing, though its centre is
    // inside the target.
    EXPECT_FALSE(Physics::SphereCast(line, 0.0f, hit));
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 3}, 0.0f).empty());

    // Growing back to a real size puts the collider in the world.
    shrunk->transform().SetLocalScale(Vector3::one());
    flat->GetComponent<BoxCollider>()->size = {4, 4, 0};  // a flat panel is still a surface
    // Flat is met at 3 and Shrunk at 4.5. The two bad meshes are still on this layer and must
    // still give nothing.
    EXPECT_EQ(Names(Physics::RaycastAll(back, Physics::Infinity, 1 << 9)), (std::vector<std::string>{"Flat", "Shrunk"}));
}

TEST_F(PhysicsQueryTest, TemplatesSetColliderAndBodyFields) {
    nlohmann::json node = nlohmann::json::parse(R"({
        "name": "Coin", "layer": 11, "transform": {"position": [0, 0, 20]},
        "components": [
            {"type": "BoxCollider", "center": [0, 0, -1], "size": [2, 2, 2], "isTrigger": true},
            {"type": "CapsuleCollider", "radius": 0.25, "height": 3, "direction": 2},
            {"type": "Rigidbody", "mass": 2.5, "drag": 0.5, "useGravity": false, "isKinematic": true,
             "constraints": 112},
            {"type": "SphereCollider", "radius": "big", "enabled": false}
        ]})");
    SceneObject* coin = AttachBuilt(BuildFromNode(node, "test", nullptr), nullptr, false);
    auto* box = coin->GetComponent<BoxCollider>();
    auto* capsule = coin->GetComponent<CapsuleCollider>();
    auto* rb = coin->GetComponent<Rigidbody>();
    // Checked before the pointers are used. The sphere must exist too: a field of the wrong type
    // does not cost the object its component, nor the entry its enabled flag.
    ASSERT_TRUE(box && capsule && rb && coin->GetComponent<SphereCollider>());
    EXPECT_EQ(box->size, Vector3(2, 2, 2));
    EXPECT_TRUE(box->isTrigger);
    EXPECT_EQ(capsule->direction, 2);
    EXPECT_FLOAT_EQ(rb->mass(), 2.5f);
    EXPECT_FLOAT_EQ(rb->drag(), 0.5f);
    EXPECT_FALSE(rb->useGravity());
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_EQ(rb->constraints(), RigidbodyConstraints::FreezeRotation);
    EXPECT_FLOAT_EQ(coin->GetComponent<SphereCollider>()->radius, 0.5f);  // a mistyped field keeps its default
    EXPECT_FALSE(coin->GetComponent<SphereCollider>()->enabled());
    // The box starts at z = 18 (center -1, half size 1), the capsule's end at z = 18.5; the
    // switched-off sphere is not there.
    auto hits = Physics::RaycastAll(line, Physics::Infinity, 1 << 11);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_NEAR(hits[0].distance, 18.0f, 1e-3f);
    // Both colliders belong to one object, so names could not tell them apart and the pointers are
    // compared. The box is a trigger, and is found because this query leaves triggers at their
    // default.
    EXPECT_EQ(hits[0].collider.get(), box);
    EXPECT_NEAR(hits[1].distance, 18.5f, 1e-3f);
    EXPECT_EQ(hits[1].collider.get(), capsule);
}

// Rays meet a turned, scaled box on its faces: at the face's own point, with the face's normal,
// however long the ray (a bullet's reaches 52,000 units); a ray from inside the box, or one passing a hair beside an edge,
// meets nothing; a box inside a body's compound is found too.
using PhysicsBoxRays = testing_support::EngineTest;

// The box is turned about three axes and scaled, so expected points and normals are built in its
// own frame and then carried into the world.
TEST_F(PhysicsBoxRays, RaysMeetBoxesOnTheirFaces) {
    const Vector3 centre{3, -2, 40};
    const Quaternion turn = Quaternion::Euler(20, 30, -10);
    const Vector3 half = Vector3{2, 1, 3} * 0.75f;  // size {2, 1, 3} at scale 1.5, halved
    SceneObject* box = Box("Box", centre, {2, 1, 3}, 12);
    box->transform().SetRotation(turn);
    box->transform().SetLocalScale(Vector3::one() * 1.5f);
    struct Case {
        const char* what;
        Vector3 face;      // the face's normal in the box's frame
        Vector3 across;    // where on the face, in the box's frame
        float from;        // how far before the face the ray starts
        float reach;       // the ray's length
        bool hits;
    };
    // The half sizes are {1.5, 0.75, 2.25}. The edge row therefore aims at x = 1.51, 0.01 outside
    // the box, and the corner row the same small amount inside on two axes.
    const Case cases[] = {
        {"top", {0, 1, 0}, {0.3f, 0, -0.5f}, 2, 10, true},
        {"side, a bullet's long ray", {1, 0, 0}, {0, 0.2f, 1.0f}, 8, 52000, true},
        {"back, at a corner", {0, 0, -1}, {half.x - 0.01f, half.y - 0.01f, 0}, 10, 100, true},
        {"a hair beside an edge", {0, 0, -1}, {half.x + 0.01f, 0, 0}, 10, 100, false},
        {"from inside", {0, -1, 0}, {0, 0, 0}, -0.2f, 100, false},
    };
    for (const Case& c : cases) {
        // For the top row the point in the box's frame is (0.3, 0.75, -0.5). The half sizes
        // already include the scale, so just the turn and the centre are applied.
        const Vector3 onFace = centre + turn * (Vector3::Scale(c.face, half) + c.across);
        const Vector3 normal = turn * c.face;
        // The ray starts the given distance out along the normal and looks back at the face, so a
        // hit's distance must equal that number. A negative one, -0.2, starts inside the box and
        // looks towards the opposite face.
        const Ray ray(onFace + normal * c.from, -normal);
        RaycastHit hit;
        const bool found = Physics::Raycast(ray, hit, c.reach, 1 << 12);
        ASSERT_EQ(found, c.hits) << c.what;
        if (!found) continue;
        EXPECT_LT((hit.point - onFace).magnitude(), 1e-4f) << c.what;
        EXPECT_NEAR(hit.distance, c.from, 1e-4f) << c.what;
        // A dot product above 0.99999 allows the two unit normals to differ by about a quarter of
        // a degree.
        EXPECT_GT(Vector3::Dot(hit.normal, normal), 0.99999f) << c.what;
    }
    // Boxes moving with a body, one of them on a child: each is hit as itself.
    SceneObject* body = Box("Body", {0, 0, 60}, Vector3::one(), 12);
    body->AddComponent<Rigidbody>()->SetIsKinematic(true);
    // The child has no body of its own and sits on its parent's. The hit must still name the
    // child, not the object that carries the body.
    Box("Part", {0, 0, 62}, {2, 2, 1}, 12, body);
    std::vector<RaycastHit> hits;
    // Starts at z = 50, beyond the turned box at z = 40, which shares layer 12 and would otherwise
    // need to be ruled out.
    ASSERT_EQ(Physics::RaycastAll(Ray({0, 0, 50}, {0, 0, 1}), hits, 100, 1 << 12), 2);
    EXPECT_EQ(hits[0].collider->gameObject().name, "Body");
    EXPECT_NEAR(hits[0].point.z, 59.5f, 1e-4f);
    EXPECT_EQ(hits[1].collider->gameObject().name, "Part");
    EXPECT_NEAR(hits[1].point.z, 61.5f, 1e-4f);
}

}  // namespace
