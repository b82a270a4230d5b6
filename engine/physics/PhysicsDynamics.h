// Bullet's dynamics world with the work of a step that changes nothing left out: the bounds of
// objects Bullet does not move itself, the look-ahead for continuous collision when no body asks
// for it, the solver and its islands when nothing awake touches, a turn worked out twice, and the
// bodies asleep or parked in the passes that would leave them as they are.
#pragma once
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

namespace engine {

// Bullet's islands with the bodies it does not simulate (parked: switched off, kept in the world)
// left out as it leaves static ones out: they touch nothing, and each step's sort of the bodies
// into islands would sort them too.
class IslandManager : public btSimulationIslandManager {
public:
    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override;
    void storeIslandActivationState(btCollisionWorld* world) override;
};

class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    // Its islands leave parked bodies out (IslandManager above).
    DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                  btCollisionConfiguration* config);

    // Bullet refreshes the bounds of every awake object before a step. Static and kinematic ones
    // move only when their pose is pushed, which refreshes their bounds then, and a body with no
    // collider touches nothing and is hit by no query: only the bodies with a shape that Bullet
    // moves itself are refreshed here.
    void updateAabbs() override;
    // Bullet looks ahead along every moving body's step for the ones with a motion threshold for
    // continuous collision; none has one unless set, and then a step asks nothing of the others.
    void createPredictiveContacts(btScalar step) override;
    // With no joint and no pair of objects near each other that has an awake one in it (piles
    // asleep on the ground, falling cartridges nowhere near them), every awake body is an island
    // of its own and the solver only adds each one's forces to its velocities: that is done here,
    // as the solver does it, body by body, and the island pass that would find so is left out.
    void calculateSimulationIslands() override;
    void solveConstraints(btContactSolverInfo& info) override;
    // As Bullet's own, keeping each body's spin at its look-ahead: when nothing touched the body
    // since and its spin is still that, the step's turn is the look-ahead's, not worked out again.
    // A damping's slowing over a step is worked out once for the bodies that share it in a row.
    void predictUnconstraintMotion(btScalar step) override;
    void integrateTransforms(btScalar step) override;
    // As Bullet's own, passing over parked bodies: only their time at rest would grow, and a
    // parked body's return sets it to zero. (A sleeping body is not passed over: Bullet sets its
    // velocities to zero there, a negative zero included.)
    void updateActivationState(btScalar step) override;
    void addRigidBody(btRigidBody* body) override;
    void addRigidBody(btRigidBody* body, int group, int mask) override;

private:
    void KeepRoom();
    bool EachAwakeBodyAlone();
    // pow(1 - damping, step), Bullet's slowing of a velocity over a step.
    struct Slowing {
        btScalar damping = 0, step = 0, factor = 1;
        btScalar Of(btScalar d, btScalar s);
    };

    btAlignedObjectArray<btVector3> mSpinAhead;  // by place among the moving bodies
    bool mSolvedAlone = false;                   // this step's solver pass was the one above
    Slowing mLinearSlowing, mAngularSlowing;     // the last worked out
};

}  // namespace engine
