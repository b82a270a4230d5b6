/*
 * Keeps a body's settings and motion in plain fields and carries them into a Bullet body whenever
 * one is attached. Setters store the value first and then push it through ApplySettings or
 * straight to Bullet, so they also work while there is no body. Pushes made in that state add up
 * in the pending vectors, which AttachBody hands over and clears. Velocity travels the other way
 * when a body is replaced or detached, so motion survives a rebuild. Kinematic bodies ignore
 * forces and torques.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

REGISTER_COMPONENT(Rigidbody);

namespace {
// Bullet damps by (1 - d)^dt; drag as a rate per second maps to d = 1 - e^-drag.
float Damping(float drag) { return drag <= 0 ? 0.0f : std::clamp(1.0f - std::exp(-drag), 0.0f, 1.0f); }
}  // namespace

Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() { PhysicsWorld::Get().ForgetBody(this); }

void Rigidbody::OnEnable() { PhysicsWorld::Get().AddBody(this); }
void Rigidbody::OnDisable() { PhysicsWorld::Get().RemoveBody(this); }

// The old body must still be alive here, because its velocities are read back before the pointer
// is replaced. With a null body the method stops after that, leaving the saved velocities and any
// pending pushes for the next attach.
void Rigidbody::AttachBody(btRigidBody* body, BodyRecord* record) {
    if (mBody) {
        mVelocity = FromBt(mBody->getLinearVelocity());
        mAngularVelocity = FromBt(mBody->getAngularVelocity());
    }
    mBody = body;
    mRecord = record;
    if (!mBody) return;
    // Comes before the velocities and pushes, which depend on the mass, inertia and axis factors
    // set there. mRecord is already stored because the inertia is chosen from its hasShape.
    ApplySettings();
    if (!mKinematic) {
        mBody->setLinearVelocity(ToBt(mVelocity) * mBody->getLinearFactor());
        mBody->setAngularVelocity(ToBt(mAngularVelocity) * mBody->getAngularFactor());
        mBody->applyCentralForce(ToBt(mPendingForce));
        mBody->applyCentralImpulse(ToBt(mPendingImpulse));
        mBody->applyTorque(ToBt(mPendingTorque));
        mBody->applyTorqueImpulse(ToBt(mPendingTorqueImpulse));
    }
    // Cleared for a kinematic body too, so pushes saved earlier are dropped rather than applied if
    // it turns dynamic later.
    mPendingForce = mPendingImpulse = mPendingTorque = mPendingTorqueImpulse = Vector3{};
}

void Rigidbody::DetachBody() { AttachBody(nullptr, nullptr); }

void Rigidbody::ApplySettings() {
    if (!mBody) return;
    int flags = mBody->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (mKinematic) {
        mBody->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        mBody->setMassProps(0, btVector3(0, 0, 0));
        mBody->setActivationState(DISABLE_DEACTIVATION);
    } else {
        mBody->setCollisionFlags(flags);
        float m = std::max(mMass, 1e-4f);
        btVector3 inertia(m * 0.1f, m * 0.1f, m * 0.1f);
        if (mRecord && mRecord->hasShape) mBody->getCollisionShape()->calculateLocalInertia(m, inertia);
        mBody->setMassProps(m, inertia);
        // setActivationState does not leave DISABLE_DEACTIVATION, so a body that was kinematic has
        // to be forced back or it would never sleep.
        if (mBody->getActivationState() == DISABLE_DEACTIVATION) mBody->forceActivationState(ACTIVE_TAG);
    }
    mBody->updateInertiaTensor();
    // With drag 2 the damping is 1 - e^-2, about 0.865, so a step of 0.02 s keeps e^-0.04, about
    // 96% of the speed.
    mBody->setDamping(Damping(mDrag), Damping(mAngularDrag));
    mBody->setSleepingThresholds(0.1f, 0.1f);
    // Set after the mass, since Bullet stores gravity as a force worked out from the current mass.
    // The flag matters as well as the vector: without it Bullet gives the body the world's gravity
    // when it is added.
    if (mUseGravity) {
        mBody->setFlags(mBody->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        mBody->setGravity(ToBt(PhysicsWorld::Get().gravity()));
    } else {
        mBody->setFlags(mBody->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        mBody->setGravity(btVector3(0, 0, 0));
    }
    // Flags 34 (FreezePositionX and FreezeRotationY) give a linear factor of (0, 1, 1) and an
    // angular factor of (1, 0, 1), along world axes.
    auto factor = [this](int x, int y, int z) {
        return btVector3(mConstraints & x ? 0.0f : 1.0f, mConstraints & y ? 0.0f : 1.0f, mConstraints & z ? 0.0f : 1.0f);
    };
    using C = RigidbodyConstraints;
    mBody->setLinearFactor(factor(C::FreezePositionX, C::FreezePositionY, C::FreezePositionZ));
    mBody->setAngularFactor(factor(C::FreezeRotationX, C::FreezeRotationY, C::FreezeRotationZ));
    // The factors only scale later pushes, so speed the body already has on a newly frozen axis is
    // removed here.
    mBody->setLinearVelocity(mBody->getLinearVelocity() * mBody->getLinearFactor());
    mBody->setAngularVelocity(mBody->getAngularVelocity() * mBody->getAngularFactor());
}

// The mass is stored as given; the floor of 1e-4 is applied where it is used, because Bullet
// treats a mass of zero as static.
void Rigidbody::SetMass(float mass) {
    mMass = mass;
    ApplySettings();
}
void Rigidbody::SetDrag(float drag) {
    mDrag = std::max(0.0f, drag);
    ApplySettings();
}
void Rigidbody::SetAngularDrag(float drag) {
    mAngularDrag = std::max(0.0f, drag);
    ApplySettings();
}
void Rigidbody::SetUseGravity(bool use) {
    mUseGravity = use;
    ApplySettings();
    // A sleeping body would otherwise hang where it is after gravity is switched on.
    WakeUp();
}
void Rigidbody::SetIsKinematic(bool kinematic) {
    if (kinematic == mKinematic) return;
    mKinematic = kinematic;
    // Static and moving bodies sit in different broadphase groups: the body is rebuilt.
    if (mRecord) PhysicsWorld::Get().MarkDirty(mRecord);
}
void Rigidbody::SetConstraints(int flags) {
    mConstraints = flags;
    ApplySettings();
}

Vector3 Rigidbody::velocity() const { return mBody ? FromBt(mBody->getLinearVelocity()) : mVelocity; }
void Rigidbody::SetVelocity(Vector3 v) {
    mVelocity = v;
    if (!mBody || mKinematic) return;
    // Frozen axes keep their speed of zero.
    mBody->setLinearVelocity(ToBt(v) * mBody->getLinearFactor());
    // Setting zero does not wake a sleeping body.
    if (v.sqrMagnitude() > 0) mBody->activate(true);
}

Vector3 Rigidbody::angularVelocity() const { return mBody ? FromBt(mBody->getAngularVelocity()) : mAngularVelocity; }
void Rigidbody::SetAngularVelocity(Vector3 w) {
    mAngularVelocity = w;
    if (!mBody || mKinematic) return;
    mBody->setAngularVelocity(ToBt(w) * mBody->getAngularFactor());
    if (w.sqrMagnitude() > 0) mBody->activate(true);
}

Vector3 Rigidbody::position() const {
    return mBody ? FromBt(mBody->getWorldTransform().getOrigin()) : transform().position();
}
Quaternion Rigidbody::rotation() const {
    return mBody ? FromBt(mBody->getWorldTransform().getRotation()) : transform().rotation();
}

void Rigidbody::MovePosition(Vector3 p) {
    // The first move fills the other half from the transform, so MovePosition alone keeps the
    // rotation, and a MoveRotation after it keeps the position already asked for.
    if (!hasMove) moveRotation = transform().rotation();
    movePosition = p;
    hasMove = true;
}
void Rigidbody::MoveRotation(Quaternion q) {
    if (!hasMove) movePosition = transform().position();
    moveRotation = q;
    hasMove = true;
}

void Rigidbody::ApplyForce(Vector3 force, Vector3 at, ForceMode mode, bool atPoint) {
    if (mKinematic) return;
    float m = std::max(mMass, 1e-4f);
    bool impulse = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
    // Bullet divides by mass, so mass is multiplied in first: a VelocityChange of 3 on mass 2
    // becomes an impulse of 6 and adds 3 to the speed.
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) force = force * m;
    Vector3 rel = atPoint ? at - position() : Vector3{};
    if (!mBody) {
        // Not in the world yet: kept for when the body is built.
        (impulse ? mPendingImpulse : mPendingForce) += force;
        if (atPoint) (impulse ? mPendingTorqueImpulse : mPendingTorque) += Vector3::Cross(rel, force);
        return;
    }
    mBody->activate(true);
    if (impulse) {
        if (atPoint) mBody->applyImpulse(ToBt(force), ToBt(rel));
        else mBody->applyCentralImpulse(ToBt(force));
    } else {
        if (atPoint) mBody->applyForce(ToBt(force), ToBt(rel));
        else mBody->applyCentralForce(ToBt(force));
    }
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) { ApplyForce(force, {}, mode, false); }
void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode) { ApplyForce(rotation() * force, {}, mode, false); }
void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 at, ForceMode mode) { ApplyForce(force, at, mode, true); }

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    if (mKinematic) return;
    bool impulse = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
    if (!mBody) {
        (impulse ? mPendingTorqueImpulse : mPendingTorque) += torque;
        return;
    }
    mBody->activate(true);
    // The two mass-independent modes change the spin directly, leaving inertia out. An
    // Acceleration of 10 with a fixed step of 0.02 s adds 0.2 radians per second.
    if (mode == ForceMode::VelocityChange) {
        mBody->setAngularVelocity(mBody->getAngularVelocity() + ToBt(torque) * mBody->getAngularFactor());
    } else if (mode == ForceMode::Acceleration) {
        // An angular acceleration for one step.
        mBody->setAngularVelocity(mBody->getAngularVelocity() + ToBt(torque * Time::fixedDeltaTime()) * mBody->getAngularFactor());
    } else if (impulse) {
        mBody->applyTorqueImpulse(ToBt(torque));
    } else {
        mBody->applyTorque(ToBt(torque));
    }
}

// Distance and direction are taken from the lowered origin. Force 100 with radius 10 at distance 4
// pushes with 60; a radius of zero or less means full force at any distance. A body right at the
// origin is pushed straight up, and no spin is added.
void Rigidbody::AddExplosionForce(float force, Vector3 at, float radius, float upwardsModifier, ForceMode mode) {
    Vector3 origin = at - Vector3::up() * upwardsModifier;
    Vector3 d = position() - origin;
    float dist = d.magnitude();
    if (radius > 0 && dist > radius) return;
    float falloff = radius > 0 ? 1.0f - dist / radius : 1.0f;
    Vector3 dir = dist > Mathf::Epsilon ? d / dist : Vector3::up();
    ApplyForce(dir * (force * falloff), {}, mode, false);
}

bool Rigidbody::IsSleeping() const { return mBody && mBody->getActivationState() == ISLAND_SLEEPING; }

void Rigidbody::Sleep() {
    if (!mBody || mKinematic) return;
    mBody->setLinearVelocity(btVector3(0, 0, 0));
    mBody->setAngularVelocity(btVector3(0, 0, 0));
    mBody->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    if (mBody && !mKinematic) mBody->activate(true);
}

// Writes the fields without touching a Bullet body; they reach one at the next ApplySettings or
// AttachBody.
void Rigidbody::Deserialize(const nlohmann::json& j, TemplateContext&) {
    physics_json::Read(j, "mass", mMass);
    physics_json::Read(j, "drag", mDrag);
    physics_json::Read(j, "angularDrag", mAngularDrag);
    physics_json::Read(j, "useGravity", mUseGravity);
    physics_json::Read(j, "isKinematic", mKinematic);
    physics_json::Read(j, "constraints", mConstraints);
    physics_json::Read(j, "velocity", mVelocity);
    physics_json::Read(j, "angularVelocity", mAngularVelocity);
    mDrag = std::max(0.0f, mDrag);
    mAngularDrag = std::max(0.0f, mAngularDrag);
}

}  // namespace engine
