// The Bullet world behind Physics, Collider and Rigidbody (engine internal).
// Colliders and bodies register when enabled; before every step and query Prepare() brings
// the world up to date: shapes whose fields or scale changed are rebuilt, colliders are
// grouped under the body they move with, and the poses of the transforms listed as moved since
// the last look (Transform::Watch, with the colliders and body on each) are pushed. After each step dynamic bodies write their poses back
// and contact calls are delivered (PhysicsContacts.cpp), from lists kept across steps.
// Switching off keeps what was built: a record whose body or collider goes is parked (still in
// the broadphase, out of every step, pair and query) with its Bullet object and shapes, and
// comes back as it was, so pooled objects cost no rebuild. A body with no collider moves
// outside Bullet's world (a bullet in flight costs nothing there). Every list has each entry's
// place kept in the entry, so adding and removing take constant time.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsBroadphase.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion{q.x(), q.y(), q.z(), q.w()}.normalized(); }
inline bool SameShapeKey(const Collider::ShapeKey& a, const Collider::ShapeKey& b) {
    return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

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
    bool queued = false;  // in the world's list of records to build again
    bool trigger = false, dynamic = false, hasShape = false;
    bool loose = false;  // a dynamic body with no collider, moved here outside Bullet's world
    bool coasted = false;  // loose, and its last step only slid it along its velocity (no turn)
    Vector3 pos;  // the transform pose last pushed or written back
    Quaternion rot;
    uint32_t version = 0;  // the transform's version when pos and rot were read
    uint32_t syncPass = 0;  // the world's last pose pass that synced it
    std::vector<btTransform> childFrames;
    std::vector<uint32_t> childVersions;  // each compound child's transform version, read with its frame
    Vector3 preStepVelocity;
    bool lost = false;  // put asleep past the fall limit: meets nothing until it wakes
    // The contact calls some component on its colliders' objects or its body's object takes
    // (Component::Phase bits), as known when Component::contactListenersWoken was `listenersSeen`.
    uint16_t listens = 0;
    bool listensKnown = false;
    uint32_t listenersSeen = 0;
    size_t slot = 0;      // place in the world's list of live or of parked records
    bool parked = false;  // its body or collider is switched off
    // Bullet objects taken out of the world, for the record's next build.
    std::unique_ptr<btRigidBody> keptBody;
    std::unique_ptr<btCollisionObject> keptObject;
    int layer() const;
};

// The colliders and body registered on one object, kept with its transform (Transform::Watch)
// so that the world syncs what moved without looking through every object's components.
struct WatchLink {
    Rigidbody* body = nullptr;
    std::vector<Collider*> colliders;
};

class PhysicsWorld {
public:
    static PhysicsWorld& Get();

    // Switched on and off; a destroyed collider or body is forgotten with what was built for it.
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void ForgetCollider(Collider* c);
    void AddBody(Rigidbody* rb);
    void RemoveBody(Rigidbody* rb);
    void ForgetBody(Rigidbody* rb);
    void MarkDirty(BodyRecord* record);
    // A collider switched off until play switches it on (a breakable's pieces): its shape and
    // its body's Bullet object are made now, and KeepRoomToJoin, called after a batch of them,
    // keeps room for their places in the broadphase, so that switching one on builds nothing.
    void ReadyToJoin(Collider* c);
    void KeepRoomToJoin();
    void MarkOwnershipDirty() { mOwnershipDirty = true; }

    void Prepare();
    void Step(float dt);
    void Clear();

    btDiscreteDynamicsWorld& world() { return *mWorld; }
    LayeredBroadphase& broadphase() { return *mBroadphase; }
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
    // Two touching colliders, a before b by address, and their points in a list beside them.
    struct Pair {
        Ref<Collider> a, b;
        bool trigger = false;
        uint32_t first = 0, count = 0;  // points as seen from a
    };
    enum class Phase { Enter, Stay, Exit };
    struct Call {
        Phase phase;
        Pair pair;  // points in mCallPoints
    };
    // A contact point as Bullet reports it, before the points are grouped by pair.
    struct RawPoint {
        const Collider* a;
        const Collider* b;
        uint32_t order;
        bool trigger;
        Vector3 point, normal;  // normal as seen from a
        float separation;
    };
    // What one contact call hands out, reused (one per nesting level of calls).
    struct Delivery {
        Collision collision;
        std::vector<Ref<Component>> receivers;
    };

    BodyRecord* NewRecord();
    void Queue(BodyRecord* r);
    void DestroyRecord(BodyRecord* r);
    void Park(BodyRecord* r);
    void Unpark(BodyRecord* r);
    void Teardown(BodyRecord* r);
    void TakeOut(btCollisionObject* object);  // out of the Bullet world, if in it
    bool Refresh(BodyRecord* r);
    void Build(BodyRecord* r);
    void Detach(Collider* c);
    void ResolveOwnership();
    void Link(Transform& t, Collider* c, Rigidbody* rb);  // one of the two, now registered
    void Unlink(Transform& t, Collider* c, Rigidbody* rb);
    void ReleaseLink(Transform& t);  // when no collider or body on it is registered
    void MakeSpareLinks();
    bool ShapeHolds(Collider* c, bool moved, bool edited);
    void Reshape(Collider* c);  // its shape is built again, its record with it
    bool BuildShapeOf(Collider* c);  // at its scale now, noting what it is built from; false: no shape
    void SyncPose(BodyRecord* r);
    void WriteBack();
    void LoseFallen();  // bodies past the fall limit asleep where they are, out of their pairs
    // Returns whether it only slid (no force, gravity, drag or spin: its turn is left as it was).
    static bool MoveLoose(btRigidBody& body, float dt);
    void ResolveOne(Collider* c);
    void PendOwner(Collider* c);
    void MarkOwnersBelow(const SceneObject& object);
    void MarkSwitchedOnBelow(const SceneObject& object);  // MarkOwnersBelow's walk of an object switched on
    void GatherContacts();
    uint16_t Listening(BodyRecord& r);
    void DeliverContacts();
    void AddCall(Phase phase, const Pair& pair, const std::vector<ContactPoint>& points);
    void Deliver(const Ref<Collider>& self, const Ref<Collider>& other, bool trigger, Phase phase, uint32_t first,
                 uint32_t count, bool selfIsA);
    void DropPairsOf(const Collider* c);

    std::unique_ptr<btDefaultCollisionConfiguration> mConfig;
    std::unique_ptr<btCollisionDispatcher> mDispatcher;
    std::unique_ptr<LayeredBroadphase> mBroadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> mSolver;
    std::unique_ptr<btOverlapFilterCallback> mFilter;
    std::unique_ptr<btDiscreteDynamicsWorld> mWorld;

    std::vector<Collider*> mColliders;
    std::vector<Collider*> mWatched;  // colliders whose shape key can change with no field assigned
    std::vector<Rigidbody*> mBodies;
    std::vector<std::unique_ptr<BodyRecord>> mRecords;
    std::vector<std::unique_ptr<BodyRecord>> mParked;        // switched off, kept as built
    uint32_t mParkings = 0;  // parks so far, which pick each one's lot
    std::vector<std::unique_ptr<BodyRecord>> mSpareRecords;  // taken out, kept for reuse
    std::vector<std::unique_ptr<WatchLink>> mLinks;  // every link made, in use or spare
    std::vector<WatchLink*> mSpareLinks;
    std::vector<Collider*> mReshape;
    std::vector<BodyRecord*> mGoingIdle;  // built with nothing to do in the world, parked after the pass
    bool mOwnershipDirty = false;
    std::vector<BodyRecord*> mDirty;  // records marked to build again since the last look
    bool mUnbuilt = false;        // a collider joined with no shape built yet
    size_t mWaitingToJoin = 0;    // colliders made ready to join and not switched on since
    uint32_t mSeenEdits = 0;      // ShapeEdits::count at the last look at the shapes
    uint32_t mSyncPass = 0;       // pose passes so far (wraps)
    bool mStepping = false;
    size_t mFallen = 0;  // bodies the last write-back found past the fall limit
    std::vector<Collider*> mPendingOwners;  // colliders whose body is to be looked up again
    // Contacts: the pairs touching after the last step, and the ones gathered from this step.
    std::vector<Pair> mTouching, mGathered, mPendingExits;
    std::vector<ContactPoint> mTouchingPoints, mGatheredPoints, mPendingExitPoints;
    std::vector<RawPoint> mRaw;
    std::vector<Call> mCalls;  // calls being delivered; nested deliveries stack theirs above
    std::vector<ContactPoint> mCallPoints;
    std::vector<std::unique_ptr<Delivery>> mDeliveries;
    size_t mDeliveryDepth = 0;
    Vector3 mGravity{0, -9.81f, 0};
    uint32_t mIgnore[32] = {};
};

// Bullet's allocations from lists of blocks kept for reuse (PhysicsHeap.cpp); set before Bullet
// allocates anything, at start-up.
void InstallPhysicsHeap();
// At least `count` blocks for Bullet objects of `size` bytes wait in the lists; false when blocks
// of that size are not kept.
bool ReservePhysicsBlocks(size_t size, size_t count);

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
template <typename T>
void Read(const nlohmann::json& j, const char* key, ShapeField<T>& out) {
    T value = out;
    Read(j, key, value);
    out = value;
}
}  // namespace physics_json

}  // namespace engine
