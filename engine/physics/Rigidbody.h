// Rigidbody: makes its object (and the colliders on it and below it) move by physics.
// Dynamic bodies write their pose back to the transform after each step; setting the
// transform of a body teleports it. Kinematic bodies follow their transform and push
// dynamic ones. Values set before the body enters the world are kept and applied then.
// A dynamic body that falls below y = -1000 (off the map) falls asleep there and meets nothing
// until a push or a move wakes it.
#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class btRigidBody;

namespace engine {

struct BodyRecord;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Bit flags, as stored in templates: RigidbodyConstraints::FreezeRotation | ...
struct RigidbodyConstraints {
    enum : int {
        None = 0,
        FreezePositionX = 2,
        FreezePositionY = 4,
        FreezePositionZ = 8,
        FreezeRotationX = 16,
        FreezeRotationY = 32,
        FreezeRotationZ = 64,
        FreezePosition = 14,
        FreezeRotation = 112,
        FreezeAll = 126,
    };
};

class Rigidbody : public Component {
    COMPONENT(Rigidbody)
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass() const { return mMass; }
    void SetMass(float mass);
    // Drag slows the body by about `drag` x its speed per second.
    float drag() const { return mDrag; }
    void SetDrag(float drag);
    float angularDrag() const { return mAngularDrag; }
    void SetAngularDrag(float drag);
    bool useGravity() const { return mUseGravity; }
    void SetUseGravity(bool use);
    bool isKinematic() const { return mKinematic; }
    void SetIsKinematic(bool kinematic);
    int constraints() const { return mConstraints; }
    void SetConstraints(int flags);

    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    Vector3 angularVelocity() const;  // radians per second
    void SetAngularVelocity(Vector3 w);

    // The body's pose as the world holds it.
    Vector3 position() const;
    Quaternion rotation() const;
    // Kinematic bodies: move there during the next step (dynamic ones are teleported).
    void MovePosition(Vector3 p);
    void MoveRotation(Quaternion q);

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
    // A push away from `position` fading to nothing at `radius`; upwardsModifier lifts the
    // push's origin below the body.
    void AddExplosionForce(float force, Vector3 position, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;
    // Fields: mass, drag, angularDrag, useGravity, isKinematic, constraints (int flags),
    // velocity, angularVelocity.
    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;

    // World bookkeeping (PhysicsWorld only).
    btRigidBody* body() const { return mBody; }
    void AttachBody(btRigidBody* body, BodyRecord* record);
    void DetachBody();
    BodyRecord* record() const { return mRecord; }
    void ApplySettings();  // pushes mass, drag, gravity, constraints into the body
    bool registered = false;
    size_t worldSlot = 0;  // place in the world's list of bodies
    bool hasMove = false;
    Vector3 movePosition;
    Quaternion moveRotation;

private:
    void ApplyForce(Vector3 force, Vector3 relPos, ForceMode mode, bool atPoint);

    float mMass = 1.0f;
    float mDrag = 0.0f;
    float mAngularDrag = 0.05f;
    bool mUseGravity = true;
    bool mKinematic = false;
    int mConstraints = RigidbodyConstraints::None;
    Vector3 mVelocity, mAngularVelocity;  // kept while there is no body
    Vector3 mPendingForce, mPendingImpulse, mPendingTorque, mPendingTorqueImpulse;
    btRigidBody* mBody = nullptr;
    BodyRecord* mRecord = nullptr;
};

}  // namespace engine
