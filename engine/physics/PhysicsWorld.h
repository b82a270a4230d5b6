// The Bullet world behind Physics, Collider and Rigidbody (engine internal).
// Colliders and bodies register when enabled; before every step and query Prepare() brings
// the world up to date: shapes whose fields or scale changed are rebuilt, colliders are
// grouped under the body they move with, and poses that changed are pushed from transforms.
// After each step dynamic bodies write their poses back and contact calls are delivered.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/Physics.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion{q.x(), q.y(), q.z(), q.w()}.normalized(); }

// One object in the Bullet world: a body with the compound of its colliders, or a collider
// of its own (static, a trigger, or a concave mesh; it may still belong to a body for calls).
struct BodyRecord {
    Rigidbody* rigidbody = nullptr;  // set on body records
    Collider* single = nullptr;      // set on single-collider records
    Rigidbody* owner = nullptr;      // the body the record's colliders belong to, if any
    std::vector<Collider*> colliders;  // body records: every collider moving with the body
    std::vector<Collider*> children;   // compound child index -> collider
    std::unique_ptr<btCollisionObject> object;
    std::unique_ptr<btCompoundShape> compound;  // null when one collider is the whole body
    std::unique_ptr<btCollisionShape> empty;  // the shape of a body with no colliders
    bool dirty = true;
    bool trigger = false, dynamic = false, hasShape = false;
    Vector3 pos;  // the transform pose last pushed or written back
    Quaternion rot;
    std::vector<btTransform> childFrames;
    Vector3 preStepVelocity;
    int layer() const;
};

class PhysicsWorld {
public:
    static PhysicsWorld& Get();

    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void AddBody(Rigidbody* rb);
    void RemoveBody(Rigidbody* rb);
    void MarkDirty(BodyRecord* record);
    void MarkOwnershipDirty() { mOwnershipDirty = true; }

    void Prepare();
    void Step(float dt);
    void Clear();

    btDiscreteDynamicsWorld& world() { return *mWorld; }
    // The collider of a world object; childIndex picks a body's compound child.
    static Collider* ColliderOf(const btCollisionObject* object, int childIndex);
    // The collider a query result names, and the mesh triangle when it is one.
    static Collider* ColliderOf(const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* info,
                                int* triangle);

    Vector3 gravity() const { return mGravity; }
    void SetGravity(Vector3 g);
    bool queriesHitTriggers = true;
    bool LayersIgnored(int a, int b) const;
    void SetLayersIgnored(int a, int b, bool ignore);

private:
    PhysicsWorld();
    struct Pair {
        Ref<Collider> a, b;
        bool trigger = false;
        std::vector<ContactPoint> points;  // as seen from a
    };
    using PairKey = std::pair<const Collider*, const Collider*>;

    BodyRecord* NewRecord();
    void DestroyRecord(BodyRecord* r);
    void Teardown(BodyRecord* r);
    void Build(BodyRecord* r);
    void Detach(Collider* c);
    void ResolveOwnership();
    void SyncPose(BodyRecord* r);
    void WriteBack();
    void GatherContacts(std::map<PairKey, Pair>& out);
    void DeliverContacts();
    void DropPairsOf(const Collider* c);

    std::unique_ptr<btDefaultCollisionConfiguration> mConfig;
    std::unique_ptr<btCollisionDispatcher> mDispatcher;
    std::unique_ptr<btDbvtBroadphase> mBroadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> mSolver;
    std::unique_ptr<btOverlapFilterCallback> mFilter;
    std::unique_ptr<btDiscreteDynamicsWorld> mWorld;

    std::vector<Collider*> mColliders;
    std::vector<Rigidbody*> mBodies;
    std::vector<std::unique_ptr<BodyRecord>> mRecords;
    bool mOwnershipDirty = false;
    bool mAnyDirty = false;
    bool mStepping = false;
    std::map<PairKey, Pair> mTouching;
    std::vector<Pair> mPendingExits;
    Vector3 mGravity{0, -9.81f, 0};
    uint32_t mIgnore[32] = {};
};

// The nearest body in the world on the object or above it.
Rigidbody* FindBodyAbove(const SceneObject& object);

class PhysicsSystem : public EngineSystem {
public:
    const char* SystemName() const override { return "Physics"; }
    int Order() const override { return -100; }
    void FixedStep(float step) override;
    void OnReset() override;
};

// Template field readers that leave the value alone when the field is missing or mistyped.
namespace physics_json {
void Read(const nlohmann::json& j, const char* key, float& out);
void Read(const nlohmann::json& j, const char* key, int& out);
void Read(const nlohmann::json& j, const char* key, bool& out);
void Read(const nlohmann::json& j, const char* key, Vector3& out);
}  // namespace physics_json

}  // namespace engine
