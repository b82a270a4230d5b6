#include "engine/physics/PhysicsDynamics.h"

#include <cstring>
#include <limits>
#include <new>

namespace engine {

namespace {
bool InIslands(const btCollisionObject& o) {
    return !o.isStaticOrKinematicObject() && o.getActivationState() != DISABLE_SIMULATION;
}
}  // namespace

// As Bullet's own, with InIslands for its test of what is not static.
void IslandManager::updateActivationState(btCollisionWorld* world, btDispatcher*) {
    btCollisionObjectArray& objects = world->getCollisionObjectArray();
    int index = 0;
    for (int i = 0; i < objects.size(); ++i) {
        btCollisionObject* o = objects[i];
        o->setIslandTag(InIslands(*o) ? index++ : -1);
        o->setCompanionId(-1);
        o->setHitFraction(1);
    }
    initUnionFind(index);
    btOverlappingPairCache* pairs = world->getPairCache();
    const btBroadphasePair* pair = pairs->getOverlappingPairArrayPtr();
    for (int i = 0; i < pairs->getNumOverlappingPairs(); ++i, ++pair) {
        const auto* a = static_cast<const btCollisionObject*>(pair->m_pProxy0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(pair->m_pProxy1->m_clientObject);
        if (a && b && a->mergesSimulationIslands() && b->mergesSimulationIslands() && a->getIslandTag() >= 0 &&
            b->getIslandTag() >= 0)
            getUnionFind().unite(a->getIslandTag(), b->getIslandTag());
    }
}

void IslandManager::storeIslandActivationState(btCollisionWorld* world) {
    btCollisionObjectArray& objects = world->getCollisionObjectArray();
    int index = 0;
    for (int i = 0; i < objects.size(); ++i) {
        btCollisionObject* o = objects[i];
        if (InIslands(*o)) {
            o->setIslandTag(getUnionFind().find(index));
            getUnionFind().getElement(index).m_sz = i;  // the object's place, for the island pass
            o->setCompanionId(-1);
            ++index;
        } else {
            o->setIslandTag(-1);
            o->setCompanionId(-2);
        }
    }
}

DynamicsWorld::DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                             btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
    // Bullet frees the world's island manager as it made it: aligned, by its base's destructor.
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
    m_islandManager = new (btAlignedAlloc(sizeof(IslandManager), 16)) IslandManager();
}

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
// The look-ahead's spin of a body left out of it, which no body's spin matches.
const btVector3 kNotAhead(std::numeric_limits<btScalar>::quiet_NaN(), 0, 0);

// A body the solver would only push by its own forces: awake, moved by Bullet, free along
// every axis, and not about to fall asleep (the island pass puts such a body to sleep first).
bool Alone(const btRigidBody& body) {
    return body.getActivationState() != WANTS_DEACTIVATION && body.getLinearFactor() == kOne &&
           body.getAngularFactor() == kOne;
}

}  // namespace

bool DynamicsWorld::EachAwakeBodyAlone() {
    if (m_constraints.size() != 0 || m_predictiveManifolds.size() != 0) return false;
    // Bullet's islands join what overlaps, touching or not: asleep on both sides, nothing wakes.
    btOverlappingPairCache* pairs = m_broadphasePairCache->getOverlappingPairCache();
    const btBroadphasePair* pair = pairs->getOverlappingPairArrayPtr();
    for (int i = 0; i < pairs->getNumOverlappingPairs(); ++i, ++pair)
        if (static_cast<const btCollisionObject*>(pair->m_pProxy0->m_clientObject)->isActive() ||
            static_cast<const btCollisionObject*>(pair->m_pProxy1->m_clientObject)->isActive())
            return false;
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        const btRigidBody& body = *m_nonStaticRigidBodies[i];
        if (body.isActive() && !body.isStaticOrKinematicObject() && !Alone(body)) return false;
    }
    return true;
}

void DynamicsWorld::calculateSimulationIslands() {
    mSolvedAlone = EachAwakeBodyAlone();
    if (!mSolvedAlone) btDiscreteDynamicsWorld::calculateSimulationIslands();
}

void DynamicsWorld::solveConstraints(btContactSolverInfo& info) {
    if (!mSolvedAlone) return btDiscreteDynamicsWorld::solveConstraints(info);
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

btScalar DynamicsWorld::Slowing::Of(btScalar d, btScalar s) {
    if (d != damping || s != step) *this = {d, s, btPow(btScalar(1) - d, s)};
    return factor;
}

void DynamicsWorld::predictUnconstraintMotion(btScalar step) {
    mSpinAhead.resizeNoInitialize(m_nonStaticRigidBodies.size());
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject()) continue;
        // A body at rest asleep (or parked) keeps its pose and its look-ahead: nothing moves it
        // until it wakes, and a wake in this step goes through Bullet's own integration.
        if (!body->isActive() && body->getLinearVelocity().isZero() && body->getAngularVelocity().isZero()) {
            mSpinAhead[i] = kNotAhead;
            continue;
        }
        // Bullet's damping (no body here has its additional damping); the velocities move on in
        // the solver, not here.
        body->setLinearVelocity(body->getLinearVelocity() * mLinearSlowing.Of(body->getLinearDamping(), step));
        body->setAngularVelocity(body->getAngularVelocity() * mAngularSlowing.Of(body->getAngularDamping(), step));
        mSpinAhead[i] = body->getAngularVelocity();
        body->predictIntegratedTransform(step, body->getInterpolationWorldTransform());
    }
}

void DynamicsWorld::integrateTransforms(btScalar step) {
    if (!mSolvedAlone || m_applySpeculativeContactRestitution || mSpinAhead.size() != m_nonStaticRigidBodies.size())
        return btDiscreteDynamicsWorld::integrateTransforms(step);
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        // The same bits of spin: a turn of the same pose by the same spin is the same turn.
        const bool sameSpin = std::memcmp(&body->getAngularVelocity(), &mSpinAhead[i], 3 * sizeof(btScalar)) == 0;
        if (!sameSpin || !body->isActive() || body->isStaticOrKinematicObject() || body->getCcdSquareMotionThreshold() != 0) {
            integrateTransformsInternal(&body, 1, step);
            continue;
        }
        body->setHitFraction(1);
        const btTransform& now = body->getWorldTransform();
        body->proceedToTransform(btTransform(body->getInterpolationWorldTransform().getBasis(),
                                             now.getOrigin() + body->getLinearVelocity() * step));
    }
}

void DynamicsWorld::updateActivationState(btScalar step) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->getActivationState() == DISABLE_SIMULATION) continue;
        body->updateDeactivation(step);
        if (!body->wantsSleeping()) {
            if (body->getActivationState() != DISABLE_DEACTIVATION) body->setActivationState(ACTIVE_TAG);
        } else if (body->isStaticOrKinematicObject()) {
            body->setActivationState(ISLAND_SLEEPING);
        } else {
            if (body->getActivationState() == ACTIVE_TAG) body->setActivationState(WANTS_DEACTIVATION);
            if (body->getActivationState() == ISLAND_SLEEPING) {
                body->setAngularVelocity(btVector3(0, 0, 0));
                body->setLinearVelocity(btVector3(0, 0, 0));
            }
        }
    }
}

// Room for a spin per moving body whenever Bullet makes room for more of them.
void DynamicsWorld::KeepRoom() {
    if (mSpinAhead.capacity() < m_nonStaticRigidBodies.capacity()) mSpinAhead.reserve(m_nonStaticRigidBodies.capacity());
}

void DynamicsWorld::addRigidBody(btRigidBody* body) {
    btDiscreteDynamicsWorld::addRigidBody(body);
    KeepRoom();
}

void DynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask) {
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    KeepRoom();
}

}  // namespace engine
