// The physics world's registration: colliders and bodies switched on and off or destroyed, and
// the records built for them, parked while off and kept for reuse. Every list keeps each entry's
// place in the entry, so each add and remove takes the same time however full the world.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSolver.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// Takes the entry at `slot` out of `list` by moving the last one into its place.
template <typename T, typename SlotOf>
void SwapRemove(std::vector<T>& list, size_t slot, SlotOf slotOf) {
    if (slot + 1 != list.size()) {
        list[slot] = std::move(list.back());
        slotOf(list[slot]) = slot;
    }
    list.pop_back();
}

// Room for `room` entries, at least doubling when it grows (it is asked for again and again).
template <typename T>
void Grow(std::vector<T>& list, size_t room) {
    if (list.capacity() < room) list.reserve(std::max(room, 2 * list.capacity()));
}

size_t& ColliderSlot(Collider* c) { return c->worldState().slot; }
size_t& WatchSlot(Collider* c) { return c->worldState().watchSlot; }
size_t& BodySlot(Rigidbody* rb) { return rb->worldSlot; }
size_t& RecordSlot(const std::unique_ptr<BodyRecord>& r) { return r->slot; }

// Contacts kept room for per piece waiting to join (pieces falling onto each other and the ground).
constexpr size_t kContactsPerPiece = 6;
// Pairs and manifolds grown ahead at most (a big map's pieces do not all touch at once).
constexpr int kMostPairsAhead = 1024;
constexpr size_t kDeliveryLevels = 2;
constexpr size_t kReceiversPerCall = 8;
constexpr size_t kPointsPerManifold = 4;
// Bodies built at their first launch: the bullets resting ready, and a shot's first cartridge.
constexpr size_t kFirstLaunchBodies = 4;
// Trees walked for the first time at once (pieces joining layers kept apart), and the islands'
// lists growing side by side (their bodies and contacts, the solver's copies of them).
constexpr size_t kFirstWalkedTrees = 4;
constexpr size_t kIslandLists = 5;

// Bullet's pair cache and its dispatcher's list of contact manifolds grow the first time pieces
// touch: grown ahead by `count` pairs and manifolds taken and given back at once (the lists keep
// their room). The pairs are added without the world's filter, between stand-in proxies.
void GrowPairRoom(btOverlappingPairCache& cache, btOverlapFilterCallback* filter, btDispatcher& dispatcher, int count) {
    if (const btBroadphasePairArray& pairs = cache.getOverlappingPairArray(); pairs.capacity() < pairs.size() + count) {
        int proxies = 2;
        while (proxies * (proxies - 1) / 2 < count) ++proxies;
        std::vector<btBroadphaseProxy> standIns(static_cast<size_t>(proxies));
        for (size_t i = 0; i < standIns.size(); ++i) {
            standIns[i].m_collisionFilterGroup = standIns[i].m_collisionFilterMask = -1;
            standIns[i].m_uniqueId = INT32_MAX - static_cast<int>(i);  // beyond any real proxy's
        }
        cache.setOverlapFilterCallback(nullptr);
        for (int n = 0, i = 0; i < proxies && n < count; ++i)
            for (int j = i + 1; j < proxies && n < count; ++j, ++n) cache.addOverlappingPair(&standIns[size_t(i)], &standIns[size_t(j)]);
        for (int n = 0, i = 0; i < proxies && n < count; ++i)
            for (int j = i + 1; j < proxies && n < count; ++j, ++n)
                cache.removeOverlappingPair(&standIns[size_t(i)], &standIns[size_t(j)], &dispatcher);
        cache.setOverlapFilterCallback(filter);
    }

    // The dispatcher tells not its list's room: the most grown for it so far is noted here.
    static const btDispatcher* grownFor = nullptr;
    static int grown = 0;
    const int wanted = dispatcher.getNumManifolds() + count;
    if (grownFor == &dispatcher && grown >= wanted) return;
    grownFor = &dispatcher;
    grown = wanted;
    btSphereShape ball(1);
    btCollisionObject a, b;
    a.setCollisionShape(&ball);
    b.setCollisionShape(&ball);
    std::vector<btPersistentManifold*> manifolds(static_cast<size_t>(count));
    for (auto& m : manifolds) m = dispatcher.getNewManifold(&a, &b);
    for (auto* m : manifolds) dispatcher.releaseManifold(m);
}

}  // namespace

// ---- registration -------------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider* c) {
    auto& ws = c->worldState();
    if (ws.registered) return;
    ws.registered = true;
    if (ws.waiting) {
        ws.waiting = false;
        --mWaitingToJoin;
    }
    Link(c->transform(), c, nullptr);
    PendOwner(c);
    ws.slot = mColliders.size();
    mColliders.push_back(c);
    if (c->keyWatched()) {
        ws.watchSlot = mWatched.size();
        mWatched.push_back(c);
    }
    // A shape kept from before serves again unless its fields or its scale changed while it was off.
    if (ws.built && (c->isTrigger != ws.builtTrigger || !SameShapeKey(c->shapeKey(), ws.builtKey))) ws.built = false;
    if (ws.built && c->transform().version() != ws.scaleVersion) {
        if (c->transform().lossyScale() != ws.builtScale) ws.built = false;
        else ws.scaleVersion = c->transform().version();
    }
    if (!ws.built) mUnbuilt = true;
    if (BodyRecord* r = ws.record) {
        if (r->single == c) Unpark(r);
        else MarkDirty(r);  // the body it stayed with takes it back
    }
    mOwnershipDirty = true;
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    auto& ws = c->worldState();
    if (!ws.registered) return;
    DropPairsOf(c);
    ws.registered = false;
    Unlink(c->transform(), c, nullptr);
    if (ws.ownerPending) mPendingOwners[ws.pendingSlot] = nullptr;  // its place stays, empty
    ws.ownerPending = false;
    SwapRemove(mColliders, ws.slot, ColliderSlot);
    if (c->keyWatched()) SwapRemove(mWatched, ws.watchSlot, WatchSlot);
    // Its shape and record are kept for when it comes back: a record of its own is parked; a
    // body's is built again without it, unless the body goes too (a pooled object switched off).
    if (BodyRecord* r = ws.record) {
        if (r->single == c) Park(r);
        else MarkDirty(r);
    }
}

void PhysicsWorld::ForgetCollider(Collider* c) {
    RemoveCollider(c);
    ReleaseLink(c->transform());
    auto& ws = c->worldState();
    if (ws.waiting) {
        ws.waiting = false;
        --mWaitingToJoin;
    }
    Detach(c);
    ws.shape.reset();
    ws.built = false;
}

bool PhysicsWorld::BuildShapeOf(Collider* c) {
    auto& ws = c->worldState();
    ws.shape.reset();
    ws.builtScale = c->transform().lossyScale();
    ws.scaleVersion = c->transform().version();
    ws.builtKey = c->shapeKey();
    ws.builtTrigger = c->isTrigger;
    ws.built = true;
    ws.shape = c->BuildShape(ws.builtScale);
    if (ws.shape) ws.shape->setUserPointer(c);
    return ws.shape != nullptr;
}

void PhysicsWorld::ReadyToJoin(Collider* c) {
    auto& ws = c->worldState();
    if (ws.registered) return;
    if (!ws.built && !ws.shape && !BuildShapeOf(c)) {
        // Not at its size yet (a model growing in as its map appears): a shape at unit scale
        // keeps the room of the one built when it joins (the build frees it first).
        ws.built = false;
        ws.shape = c->BuildShape(Vector3::one());
        if (ws.shape) ws.shape->setUserPointer(c);
    }
    // The body's Bullet object, made once and built in place when the body joins.
    if (auto* rb = c->gameObject().GetComponentInParent<Rigidbody>(); rb && !c->isTrigger && !c->isConcave())
        if (BodyRecord* r = rb->record(); r && !r->object && !r->keptBody)
            r->keptBody = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, ws.shape.get()));
    if (!ws.waiting) {
        ws.waiting = true;
        ++mWaitingToJoin;
    }
}

void PhysicsWorld::KeepRoomToJoin() {
    // Each a proxy in the broadphase, and the tree's leaf and branch for it; twice that, as the
    // lists are shared and objects joining for the first time meanwhile (a shot's new bullet and
    // cartridge) take from them too.
    ReservePhysicsBlocks(sizeof(btDbvtProxy), 2 * mWaitingToJoin);
    ReservePhysicsBlocks(sizeof(btDbvtNode), 4 * mWaitingToJoin);
    // Bodies first launched in play (a bullet has no collider to ready it) build theirs then.
    ReservePhysicsBlocks(sizeof(btRigidBody), kFirstLaunchBodies);
    // The step's lists, for every body awake at once and a few contacts for each piece.
    const int bodies = static_cast<int>(mBodies.size() + mWaitingToJoin) + 1;
    const int contacts = static_cast<int>(kContactsPerPiece * mWaitingToJoin);
    static_cast<RoomySolver&>(*mSolver).KeepRoom(bodies, contacts);
    btUnionFind& islands = mWorld->getSimulationIslandManager()->getUnionFind();
    if (const int objects = mWorld->getNumCollisionObjects() + 2 * static_cast<int>(mWaitingToJoin); islands.getNumElements() < objects)
        islands.allocate(std::max(objects, 2 * islands.getNumElements()));
    // Lists Bullet grows in its own steps at a first break, each step taking a block of the next
    // size: a tree's first walk of another (its stack), the islands' bodies and contacts.
    // Only sizes the heap keeps are asked for: asking for larger ones would clear a block as large
    // as the world's lists every time.
    ReservePhysicsBlocks(btDbvt::DOUBLE_STACKSIZE * sizeof(btDbvt::sStkNN), kFirstWalkedTrees);
    for (size_t n = 1; n <= static_cast<size_t>(bodies + contacts); n *= 2)
        if (!ReservePhysicsBlocks(n * sizeof(void*), kIslandLists)) break;
    Grow(mCalls, kContactsPerPiece * mWaitingToJoin);
    GrowPairRoom(*mBroadphase->getOverlappingPairCache(), mFilter.get(), *mDispatcher, std::min(contacts, kMostPairsAhead));
    // The first contact calls' lists, for calls made from calls too; the pieces' shapes built again.
    while (mDeliveries.size() < kDeliveryLevels) mDeliveries.push_back(std::make_unique<Delivery>());
    for (auto& d : mDeliveries) {
        d->receivers.reserve(kReceiversPerCall);
        d->collision.contacts.reserve(kPointsPerManifold);
    }
    Grow(mReshape, mReshape.size() + mWaitingToJoin);
    Grow(mColliders, mColliders.size() + mWaitingToJoin);
    Grow(mWatched, mWatched.size() + mWaitingToJoin);
}

// Colliders on the object or below it may now belong to another body; none below a destroyed
// object (its colliders go with it). Only switched-on colliders are in the world: below an object
// switched off there are none but those being switched off with it, which leave by themselves, so
// a map's models going back to the pool are not walked.
void PhysicsWorld::MarkOwnersBelow(const SceneObject& object) {
    mOwnershipDirty = true;
    if (object.IsAlive() && object.activeInHierarchy()) MarkSwitchedOnBelow(object);
}

void PhysicsWorld::MarkSwitchedOnBelow(const SceneObject& object) {
    for (const auto& component : object.components())
        if (Collider* c = CastComponent<Collider>(component.get()); c && c->worldState().registered) PendOwner(c);
    for (const auto& child : object.children())
        if (child->activeSelf()) MarkSwitchedOnBelow(*child);
}

void PhysicsWorld::AddBody(Rigidbody* rb) {
    if (rb->registered) return;
    rb->registered = true;
    Link(rb->transform(), nullptr, rb);
    rb->worldSlot = mBodies.size();
    mBodies.push_back(rb);
    if (BodyRecord* parked = rb->record(); parked && parked->parked) {
        Unpark(parked);
    } else {
        BodyRecord* r = NewRecord();
        r->rigidbody = r->owner = rb;
        rb->AttachBody(nullptr, r);
    }
    MarkOwnersBelow(rb->gameObject());
}

void PhysicsWorld::RemoveBody(Rigidbody* rb) {
    if (!rb->registered) return;
    rb->registered = false;
    Unlink(rb->transform(), nullptr, rb);
    SwapRemove(mBodies, rb->worldSlot, BodySlot);
    if (BodyRecord* r = rb->record()) {
        rb->AttachBody(nullptr, r);
        Park(r);
    }
    // A body taken out (pooled, switched off) comes back at rest.
    rb->SetVelocity({});
    rb->SetAngularVelocity({});
    MarkOwnersBelow(rb->gameObject());
}

// A destroyed body: its object's tree may be half gone, so the colliders that moved with it are
// found from the live list instead of its subtree.
void PhysicsWorld::ForgetBody(Rigidbody* rb) {
    if (rb->registered) {
        rb->registered = false;
        Unlink(rb->transform(), nullptr, rb);
        SwapRemove(mBodies, rb->worldSlot, BodySlot);
        for (Collider* c : mColliders)
            if (c->worldState().record && c->worldState().record->owner == rb) PendOwner(c);
        mOwnershipDirty = true;
    }
    ReleaseLink(rb->transform());
    if (BodyRecord* r = rb->record()) DestroyRecord(r);
}

void PhysicsWorld::MarkDirty(BodyRecord* r) {
    if (!r) return;
    // A body kept out for having nothing to do in the world comes back to be built again.
    if (r->parked && r->rigidbody && r->rigidbody->registered) return Unpark(r);
    r->dirty = true;
    Queue(r);
}

// Listed once until the next look; a record destroyed or parked meanwhile is passed over then.
void PhysicsWorld::Queue(BodyRecord* r) {
    if (r->queued) return;
    r->queued = true;
    mDirty.push_back(r);
}

BodyRecord* PhysicsWorld::NewRecord() {
    if (mSpareRecords.empty()) {
        auto r = std::make_unique<BodyRecord>();
        // Room for the usual few colliders, so a reused record seldom needs more.
        r->colliders.reserve(4);
        r->children.reserve(4);
        r->childFrames.reserve(4);
        r->childVersions.reserve(4);
        mRecords.push_back(std::move(r));
    } else {
        mRecords.push_back(std::move(mSpareRecords.back()));
        mSpareRecords.pop_back();
    }
    mRecords.back()->slot = mRecords.size() - 1;
    Queue(mRecords.back().get());
    return mRecords.back().get();
}

void PhysicsWorld::DestroyRecord(BodyRecord* r) {
    Teardown(r);
    if (r->single && r->single->worldState().record == r) r->single->worldState().record = nullptr;
    for (Collider* c : r->colliders)
        if (c->worldState().record == r) c->worldState().record = nullptr;
    if (r->rigidbody && r->rigidbody->record() == r) r->rigidbody->DetachBody();
    auto& list = r->parked ? mParked : mRecords;
    // Kept for the next body with its lists' room (pooled objects come and go every shot).
    std::unique_ptr<BodyRecord> spare = std::move(list[r->slot]);
    SwapRemove(list, r->slot, RecordSlot);
    spare->rigidbody = spare->owner = nullptr;
    spare->single = nullptr;
    spare->colliders.clear();
    spare->dirty = true;
    spare->trigger = spare->dynamic = spare->parked = spare->lost = false;
    spare->pos = {};
    spare->rot = {};
    spare->version = 0;
    spare->preStepVelocity = {};
    mSpareRecords.push_back(std::move(spare));
}

// Out of every step, pair and query, but still in the broadphase (far off) with its shapes, as built.
void PhysicsWorld::Park(BodyRecord* r) {
    if (r->parked) return;
    std::unique_ptr<BodyRecord> own = std::move(mRecords[r->slot]);
    SwapRemove(mRecords, r->slot, RecordSlot);
    r->slot = mParked.size();
    mParked.push_back(std::move(own));
    r->parked = true;
    if (!r->object) return;
    if (btBroadphaseProxy* proxy = r->object->getBroadphaseHandle()) {
        mBroadphase->getOverlappingPairCache()->removeOverlappingPairsContainingProxy(proxy, mDispatcher.get());
        // Its bounds go to a lot far off: parked objects pile up where pooled ones were left
        // (spent cartridges) and every mover near them would test them at each step. Lots are
        // scattered over a block of 1024^3, not handed out in a row: the broadphase tree stays
        // shallow however many are parked (a row of them makes it a chain, and a map's teardown
        // quadratic). Nothing is met out there: the move skips the search for new pairs.
        uint32_t h = ++mParkings;
        h = (h ^ (h >> 16)) * 0x85ebca6bu;
        h = (h ^ (h >> 13)) * 0xc2b2ae35u;
        h ^= h >> 16;
        auto lot = [h](int shift) { return 1e6f + 4.0f * static_cast<float>((h >> shift) & 1023u); };
        const btVector3 at(lot(0), lot(10), lot(20));
        const bool deferred = mBroadphase->m_deferedcollide;
        mBroadphase->m_deferedcollide = true;
        mBroadphase->setAabb(proxy, at, at + btVector3(1, 1, 1), mDispatcher.get());
        mBroadphase->m_deferedcollide = deferred;
    }
    r->object->forceActivationState(DISABLE_SIMULATION);
    if (btRigidBody* body = btRigidBody::upcast(r->object.get())) {
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        body->clearForces();
    }
}

void PhysicsWorld::Unpark(BodyRecord* r) {
    if (!r->parked) return;
    std::unique_ptr<BodyRecord> own = std::move(mParked[r->slot]);
    SwapRemove(mParked, r->slot, RecordSlot);
    r->slot = mRecords.size();
    mRecords.push_back(std::move(own));
    r->parked = false;
    if (Rigidbody* rb = r->rigidbody; rb && rb->registered)
        if (auto* link = static_cast<WatchLink*>(rb->transform().watcher()); !link || link->body != rb)
            Link(rb->transform(), nullptr, rb);  // watched again, after idling
    MarkDirty(r);
}

void PhysicsWorld::Detach(Collider* c) {
    auto& ws = c->worldState();
    BodyRecord* r = ws.record;
    ws.record = nullptr;
    if (!r) return;
    if (r->single == c) {
        DestroyRecord(r);
        return;
    }
    std::erase(r->colliders, c);
    // The compound still holds the collider's shape: take the body out before it goes.
    Teardown(r);
    MarkDirty(r);
}

}  // namespace engine
