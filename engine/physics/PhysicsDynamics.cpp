#include "engine/physics/PhysicsDynamics.h"

namespace engine {

void DynamicsWorld::updateAabbs() {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isActive() && !body->isKinematicObject()) updateSingleAabb(body);
    }
}

void DynamicsWorld::createPredictiveContacts(btScalar step) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0)
            return btDiscreteDynamicsWorld::createPredictiveContacts(step);
    releasePredictiveContacts();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) m_nonStaticRigidBodies[i]->setHitFraction(1);
}

namespace {

const btVector3 kOne(1, 1, 1);

// A body the solver would only push by its own forces: awake, moved by Bullet, free along
// every axis, and not about to fall asleep (the island pass puts such a body to sleep first).
bool Alone(const btRigidBody& body) {
    return body.getActivationState() != WANTS_DEACTIVATION && body.getLinearFactor() == kOne &&
           body.getAngularFactor() == kOne;
}

}  // namespace

void DynamicsWorld::solveConstraints(btContactSolverInfo& info) {
    bool alone = m_constraints.size() == 0 && m_dispatcher1->getNumManifolds() == 0 &&
                 m_broadphasePairCache->getOverlappingPairCache()->getNumOverlappingPairs() == 0;
    for (int i = 0; alone && i < m_nonStaticRigidBodies.size(); ++i) {
        const btRigidBody& body = *m_nonStaticRigidBodies[i];
        alone = !body.isActive() || body.isStaticOrKinematicObject() || Alone(body);
    }
    if (!alone) return btDiscreteDynamicsWorld::solveConstraints(info);
    const btScalar dt = info.m_timeStep;
    const btVector3 none(0, 0, 0);
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody& body = *m_nonStaticRigidBodies[i];
        if (!body.isActive() || body.isStaticOrKinematicObject()) continue;
        // The solver's own sums, in its order: the forces' impulses, the spin's push, and the
        // contacts' share (none) added to the velocities.
        const btVector3 forceImpulse = body.getTotalForce() * body.getInvMass() * dt;
        btVector3 torqueImpulse = body.getTotalTorque() * body.getInvInertiaTensorWorld() * dt;
        if (body.getInvMass() != 0) {
            const int flags = body.getFlags();
            if (flags & BT_ENABLE_GYROSCOPIC_FORCE_EXPLICIT)
                torqueImpulse -= body.computeGyroscopicForceExplicit(info.m_maxGyroscopicForce) * body.getInvInertiaTensorWorld() * dt;
            if (flags & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD) torqueImpulse += body.computeGyroscopicImpulseImplicit_World(dt);
            if (flags & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY) torqueImpulse += body.computeGyroscopicImpulseImplicit_Body(dt);
        }
        btVector3 linear = body.getLinearVelocity(), angular = body.getAngularVelocity();
        linear += none;
        angular += none;
        body.setLinearVelocity(linear + forceImpulse);
        body.setAngularVelocity(angular + torqueImpulse);
        body.setCompanionId(-1);
    }
}

}  // namespace engine
