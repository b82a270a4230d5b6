// The engine's dynamics world steps exactly as Bullet's own: the same bits, step by step, for
// bodies flying free, pushed and turned, landing, falling asleep and woken, and let out of the
// simulation and back in.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/physics/PhysicsDynamics.h"

namespace {

// A world of one kind with its own parts, and the bodies made in it.
struct World {
    // Members are destroyed in reverse order, so the bodies and shapes go first, then the world,
    // then the parts it was given pointers to.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    int steps = 0;  // taken so far

    explicit World(bool ours) {
        world = ours ? std::make_unique<engine::DynamicsWorld>(&dispatcher, &broadphase, &solver, &config)
                     : std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
        // Bullet then refreshes the bounds of active bodies only, so a sleeping or static body
        // keeps the bounds it had.
        world->setForceUpdateAllAabbs(false);
    }
    ~World() {
        // The bodies die before the world does, and the world's destructor visits every object
        // still in it, so they are taken out here.
        for (auto& b : bodies) world->removeRigidBody(b.get());
    }
    // Takes ownership of the shape. The returned reference outlives later calls, since growing the
    // vector moves only the pointers.
    btRigidBody& Add(float mass, btCollisionShape* shape, btVector3 at, btQuaternion turn = btQuaternion(0.1f, 0.2f, 0.3f)) {
        shapes.emplace_back(shape);
        btVector3 inertia(0, 0, 0);
        // Zero mass keeps zero inertia, which makes the body static.
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        bodies.push_back(std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape, inertia)));
        btRigidBody& body = *bodies.back();
        // Placed before it is added: adding computes the broadphase bounds, and a static body's
        // are not refreshed later.
        body.setWorldTransform(btTransform(turn, at));
        world->addRigidBody(&body);
        return body;
    }
};

// Nineteen words: nine of rotation, nine of position and velocities, one of activation state.
// Comparing bits rather than floats tells 0 from -0 and lets no rounding pass.
std::vector<uint32_t> State(const btRigidBody& body) {
    std::vector<uint32_t> bits;
    const btTransform& t = body.getWorldTransform();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) bits.push_back(std::bit_cast<uint32_t>(t.getBasis()[r][c]));
    for (const btVector3* v : {&t.getOrigin(), &body.getLinearVelocity(), &body.getAngularVelocity()})
        for (int c = 0; c < 3; ++c) bits.push_back(std::bit_cast<uint32_t>((*v)[c]));
    bits.push_back(static_cast<uint32_t>(body.getActivationState()));
    return bits;
}

TEST(PhysicsDynamicsTest, StepsExactlyAsBulletsOwnWorld) {
    struct Case {
        const char* what;
        std::function<void(World&)> build;
        std::function<void(World&)> beforeStep;  // may be empty
        int steps;
        bool asleepAtEnd;
    } cases[] = {
        {"a spinning ball falling free, damped",
         [](World& w) {
             btRigidBody& b = w.Add(3, new btSphereShape(0.5f), {0, 50, 0});
             b.setDamping(0.1f, 0.2f);
             b.setLinearVelocity({3, 1, -2});
             b.setAngularVelocity({1, 2, 3});
         },
         {}, 240, false},
        {"a ball and a box spinning free, undamped, with no gravity",
         [](World& w) {
             // The size is read before Add grows the list, so the ball stands at x = 0 and the box
             // at x = 3; with equal velocities they never meet.
             for (btCollisionShape* shape : {static_cast<btCollisionShape*>(new btSphereShape(0.5f)), static_cast<btCollisionShape*>(new btBoxShape({0.3f, 0.1f, 0.2f}))}) {
                 btRigidBody& b = w.Add(1.7f, shape, {static_cast<float>(w.bodies.size()) * 3, 0, 0});
                 // Set after Add, because adding a body gives it the world's gravity.
                 b.setGravity({0, 0, 0});
                 b.setAngularVelocity({0.5f, -1.5f, 2.5f});
                 b.setLinearVelocity({0.1f, 0.2f, 0.3f});
             }
         },
         {}, 240, false},
        {"a box pushed and turned with no gravity, spin forces explicit",
         [](World& w) {
             btRigidBody& b = w.Add(0.7f, new btBoxShape({0.2f, 0.4f, 0.1f}), {0, 0, 0});
             b.setGravity({0, 0, 0});
             b.setFlags(b.getFlags() | BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT);
         },
         [](World& w) {
             // Applied before every step, since Bullet clears forces at the end of each
             // stepSimulation.
             w.bodies[0]->applyCentralForce({1, 0, 0.5f});
             w.bodies[0]->applyTorque({0.01f, 0.02f, -0.03f});
         },
         240, false},
        {"boxes dropped from apart onto a floor, landing, resting and falling asleep",
         [](World& w) {
             // The top face lies at y = 0 (-0.5 + 0.5); Add's default turn would tilt the floor.
             w.Add(0, new btBoxShape({20, 0.5f, 20}), {0, -0.5f, 0}, btQuaternion::getIdentity());
             for (int i = 0; i < 3; ++i) w.Add(0.3f, new btBoxShape({0.2f, 0.1f, 0.2f}), {i * 2.0f, 3.0f + i, 0});
         },
         {}, 900, true},
        {"a pile asleep on a floor, woken by a box dropped on it from high above",
         [](World& w) {
             w.Add(0, new btBoxShape({20, 0.5f, 20}), {0, -0.5f, 0}, btQuaternion::getIdentity());
             // Centres at 0.1, 0.3 and 0.5 stack boxes 0.2 high without gaps.
             for (int i = 0; i < 3; ++i)
                 w.Add(0.3f, new btBoxShape({0.2f, 0.1f, 0.2f}), {0.05f * i, 0.1f + 0.2f * i, 0}, btQuaternion::getIdentity());
             // Under Bullet's default gravity of 10 the fall takes about 3.4 seconds, some 200
             // steps, longer than the two quiet seconds after which the pile may sleep.
             w.Add(0.5f, new btBoxShape({0.2f, 0.2f, 0.2f}), {0.1f, 60, 0});
         },
         {}, 900, true},
        {"a body out of the simulation beside a falling one, let back in to fall onto the floor",
         [](World& w) {
             w.Add(0, new btBoxShape({20, 0.5f, 20}), {0, -0.5f, 0}, btQuaternion::getIdentity());
             w.Add(0.3f, new btBoxShape({0.2f, 0.1f, 0.2f}), {0, 3, 0});
             // Forced, because plain setActivationState does not leave this state again.
             w.Add(0.4f, new btSphereShape(0.3f), {5, 4, 0}).forceActivationState(DISABLE_SIMULATION);
         },
         [](World& w) {
             // The count rises after each step, so this acts once, just before the 201st.
             if (w.steps != 200) return;
             w.bodies.back()->forceActivationState(ACTIVE_TAG);
             w.bodies.back()->setDeactivationTime(0);
         },
         900, true},
        {"a body at rest in the air falling asleep",
         [](World& w) { w.Add(1.3f, new btSphereShape(0.5f), {0, 5, 0}).setGravity({0, 0, 0}); }, {}, 300, true},
    };
    for (const Case& c : cases) {
        World bullet(false), ours(true);
        c.build(bullet);
        c.build(ours);
        for (int step = 0; step < c.steps; ++step) {
            for (World* w : {&bullet, &ours}) {
                if (c.beforeStep) c.beforeStep(*w);
                // Zero substeps makes Bullet take one step of exactly this length, with no time
                // carried over or interpolated.
                w->world->stepSimulation(1.0f / 60.0f, 0);
                ++w->steps;
            }
            // Compared after every step, so a failure names the first step that differs.
            for (size_t i = 0; i < bullet.bodies.size(); ++i)
                ASSERT_EQ(State(*ours.bodies[i]), State(*bullet.bodies[i])) << c.what << ", body " << i << ", step " << step;
        }
        // Looks at the last body added, and shows that the case really reached sleep, or stayed
        // awake, as meant.
        EXPECT_EQ(ours.bodies.back()->getActivationState() == ISLAND_SLEEPING, c.asleepAtEnd) << c.what;
    }
}

}  // namespace
