#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsBroadphase.h"
#include "engine/physics/PhysicsDynamics.h"
#include "engine/physics/PhysicsSolver.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

bool SameFrame(Vector3 p, Quaternion q, Vector3 p2, Quaternion q2) { return p == p2 && q == q2; }

btTransform Frame(Vector3 p, Quaternion q) { return btTransform(ToBt(q), ToBt(p)); }

// The collider's frame in world space: the object's pose with the scaled center applied.
btTransform ColliderWorldFrame(Collider* c) {
    Transform& t = c->transform();
    Quaternion rot = t.rotation();
    Vector3 pos = t.position() + rot * Vector3::Scale(t.lossyScale(), c->center);
    return Frame(pos, rot);
}

BodyRecord* RecordOf(const btCollisionObject* o) {
    return o ? static_cast<BodyRecord*>(o->getUserPointer()) : nullptr;
}


// Marks the broadphase entry of an object that is neither dynamic nor a trigger: two of them
// never pair, which the filter sees without reading their records (a map of many still objects
// side by side offers the filter every pair of them). Queries filter on their own.
constexpr int kQuietGroup = 1 << 30;
// Contact manifolds and pair algorithms kept in Bullet's own pools.
constexpr int kManifoldPool = 1024;
int QuietMark(const BodyRecord& r) { return r.dynamic || r.trigger ? 0 : kQuietGroup; }
// A body falling past this height has left the map for good (a piece knocked off the ground's
// edge, past the cameras' far plane): it falls asleep there, out of every pair, instead of
// falling on for the rest of the round. A push or a move wakes it as any sleeping body.
constexpr float kFallLimit = -1000.0f;
bool Lost(const BodyRecord& r) { return r.lost && !r.object->isActive(); }

// The marks an object joins the broadphase with: objects of a layer that never meets itself are
// kept apart from one another there.
int JoinMark(const BodyRecord& r) {
    const int layer = r.layer();
    return QuietMark(r) | (PhysicsWorld::Get().LayersIgnored(layer, layer) ? LayeredBroadphase::ApartMark(layer) : 0);
}

// Which pairs of world objects are worth testing at all; layers are checked per step.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (p0->m_collisionFilterGroup & p1->m_collisionFilterGroup & kQuietGroup) return false;
        BodyRecord* r0 = RecordOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        BodyRecord* r1 = RecordOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!r0 || !r1 || r0 == r1 || !r0->hasShape || !r1->hasShape || r0->parked || r1->parked) return false;
        if (Lost(*r0) || Lost(*r1)) return false;
        if (r0->owner && r0->owner == r1->owner) return false;  // parts of one body
        const bool meet = r0->dynamic || r1->dynamic || ((r0->trigger || r1->trigger) && (r0->owner || r1->owner));
        return meet && !PhysicsWorld::Get().LayersIgnored(r0->layer(), r1->layer());
    }
};

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    BodyRecord* r0 = RecordOf(o0);
    BodyRecord* r1 = RecordOf(o1);
    if (r0 && r1 && PhysicsWorld::Get().LayersIgnored(r0->layer(), r1->layer())) {
        // Ignored now (a layer or the matrix changed): forget old contacts so nothing pushes.
        if (pair.m_algorithm) {
            btManifoldArray manifolds;
            pair.m_algorithm->getAllContactManifolds(manifolds);
            for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
        }
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

}  // namespace

Rigidbody* FindBodyAbove(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->parent())
        for (auto& c : o->components())
            if (auto* rb = CastComponent<Rigidbody>(c.get()); rb && !c->state().destroyed && rb->registered) return rb;
    return nullptr;
}

int BodyRecord::layer() const {
    if (rigidbody) return rigidbody->gameObject().layer();
    return single ? single->gameObject().layer() : 0;
}

// ---- setup --------------------------------------------------------------------------------

PhysicsWorld& PhysicsWorld::Get() {
    // Never freed: components destroyed at exit may still unregister.
    static PhysicsWorld* world = new PhysicsWorld();
    return *world;
}

PhysicsWorld::PhysicsWorld() {
    InstallPhysicsHeap();
    // Bullet's pools of contact manifolds and pair algorithms are cleared block by block when
    // made: a quarter of its default 4,096 each keeps the busiest scene's contacts (the rest come
    // from the physics heap's kept blocks) and spares the start-up the clearing.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = kManifoldPool;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = kManifoldPool;
    mConfig = std::make_unique<btDefaultCollisionConfiguration>(pools);
    mDispatcher = std::make_unique<btCollisionDispatcher>(mConfig.get());
    mDispatcher->setNearCallback(&NearCallback);
    mBroadphase = std::make_unique<LayeredBroadphase>();
    mFilter = std::make_unique<PairFilter>();
    mBroadphase->getOverlappingPairCache()->setOverlapFilterCallback(mFilter.get());
    mSolver = std::make_unique<RoomySolver>();
    mWorld = std::make_unique<DynamicsWorld>(mDispatcher.get(), mBroadphase.get(), mSolver.get(), mConfig.get());
    mWorld->setGravity(ToBt(mGravity));
    // Static objects are kept asleep and their bounds updated only when they move.
    mWorld->setForceUpdateAllAabbs(false);
    // Room for the contacts of a busy scene from the start, so a step with more touches than
    // the ones before it does not grow the lists.
    for (auto* points : {&mTouchingPoints, &mGatheredPoints, &mPendingExitPoints, &mCallPoints}) points->reserve(1024);
    for (auto* pairs : {&mTouching, &mGathered, &mPendingExits}) pairs->reserve(512);
    mRaw.reserve(1024);
    mPendingOwners.reserve(256);
    mDirty.reserve(256);
    mLinks.reserve(1024);
    mSpareLinks.reserve(1024);
    SceneObject::onParentChanged = [](SceneObject& moved) { Get().MarkOwnersBelow(moved); };
    SceneObject::onLayerChanged = [](SceneObject&, int was) { Get().mBroadphase->LayerLeft(was); };
}

void PhysicsWorld::SetGravity(Vector3 g) {
    mGravity = g;
    mWorld->setGravity(ToBt(g));
    for (Rigidbody* rb : mBodies) rb->ApplySettings();
}

// ---- building -----------------------------------------------------------------------------

void PhysicsWorld::TakeOut(btCollisionObject* object) {
    if (object->getBroadphaseHandle()) mWorld->removeCollisionObject(object);
}

void PhysicsWorld::Teardown(BodyRecord* r) {
    if (r->object) {
        if (r->rigidbody && r->rigidbody->body()) r->rigidbody->AttachBody(nullptr, r);  // keeps its velocity
        TakeOut(r->object.get());
        if (btRigidBody::upcast(r->object.get())) r->keptBody.reset(static_cast<btRigidBody*>(r->object.release()));
        else r->keptObject = std::move(r->object);
    }
    r->compound.reset();
    r->children.clear();
    r->childFrames.clear();
    r->childVersions.clear();
    r->hasShape = false;
    r->loose = r->coasted = r->lost = false;
    r->listensKnown = false;
}

void PhysicsWorld::PendOwner(Collider* c) {
    auto& ws = c->worldState();
    mOwnershipDirty = true;
    if (ws.ownerPending) return;
    ws.ownerPending = true;
    ws.pendingSlot = mPendingOwners.size();
    mPendingOwners.push_back(c);
}

// Only the colliders marked: a body's coming and going marks those below it, a new parent
// those below the moved object (the hook set in the constructor).
void PhysicsWorld::ResolveOwnership() {
    mOwnershipDirty = false;
    for (size_t i = 0; i < mPendingOwners.size(); ++i) {
        Collider* c = mPendingOwners[i];
        if (!c) continue;  // switched off since it was marked
        c->worldState().ownerPending = false;
        ResolveOne(c);
    }
    mPendingOwners.clear();
}

void PhysicsWorld::ResolveOne(Collider* c) {
    auto& ws = c->worldState();
    Rigidbody* rb = FindBodyAbove(c->gameObject());
    bool alone = !rb || c->isTrigger || c->isConcave();
    BodyRecord* now = ws.record;
    if (alone) {
        if (now && now->single == c) {
            if (now->owner != rb) {
                now->owner = rb;
                Teardown(now);
                MarkDirty(now);
            }
            return;
        }
        Detach(c);
        BodyRecord* r = NewRecord();
        r->single = c;
        r->owner = rb;
        ws.record = r;
    } else {
        if (now == rb->record()) return;
        Detach(c);
        ws.record = rb->record();
        ws.record->colliders.push_back(c);
        Teardown(ws.record);
        MarkDirty(ws.record);
    }
}

void PhysicsWorld::Build(BodyRecord* r) {
    r->dirty = false;
    if (Rigidbody* rb = r->rigidbody) {
        Transform& t = rb->transform();
        r->pos = t.position();
        r->rot = t.rotation();
        r->version = t.version();
        btTransform bodyFrame = Frame(r->pos, r->rot);
        btTransform toBody = bodyFrame.inverse();
        for (Collider* c : r->colliders) {
            if (!c->worldState().registered || !c->worldState().shape) continue;
            r->children.push_back(c);
            r->childFrames.push_back(toBody * ColliderWorldFrame(c));
            r->childVersions.push_back(c->transform().version());
        }
        r->hasShape = !r->children.empty();
        r->trigger = false;
        r->dynamic = !rb->isKinematic();
        // A kinematic body with nothing to collide with does nothing in the world (the pieces of
        // a breakable before it breaks): it stays out, parked out of every step's lists until a
        // collider or a change marks it, and keeps its values for when it joins.
        if (!r->hasShape && !r->dynamic) {
            rb->AttachBody(nullptr, r);
            mGoingIdle.push_back(r);
            return;
        }
        btCollisionShape* shape = nullptr;
        // One collider on the body's own object, centred: its shape is the body's shape.
        bool direct = r->children.size() == 1 && &r->children[0]->gameObject() == &rb->gameObject() &&
                      r->children[0]->center == Vector3::zero();
        if (direct) {
            shape = r->children[0]->worldState().shape.get();
        } else if (r->hasShape) {
            r->compound = std::make_unique<btCompoundShape>(true, static_cast<int>(r->children.size()));
            for (size_t i = 0; i < r->children.size(); ++i)
                r->compound->addChildShape(r->childFrames[i], r->children[i]->worldState().shape.get());
            shape = r->compound.get();
        } else {
            // Nothing to collide with: it moves on its own, out of Bullet's world (Step).
            if (!r->empty) r->empty = std::make_unique<btEmptyShape>();
            shape = r->empty.get();
            r->loose = true;
        }
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape);
        btRigidBody* raw = r->keptBody.release();
        if (raw) {
            raw->~btRigidBody();
            new (raw) btRigidBody(info);
        } else {
            raw = new btRigidBody(info);
        }
        r->object.reset(raw);
        raw->setWorldTransform(bodyFrame);
        raw->setInterpolationWorldTransform(bodyFrame);
        raw->setUserPointer(r);
        rb->AttachBody(raw, r);  // flags, mass, drag, gravity, velocity
        // Bullet's own group and mask for the body, with the mark.
        const bool still = raw->isStaticOrKinematicObject();
        if (!r->loose)
            mWorld->addRigidBody(raw, (still ? btBroadphaseProxy::StaticFilter : btBroadphaseProxy::DefaultFilter) | JoinMark(*r),
                                 still ? btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter : btBroadphaseProxy::AllFilter);
        if (!r->dynamic) raw->setActivationState(DISABLE_DEACTIVATION);
        return;
    }
    Collider* c = r->single;
    auto& ws = c->worldState();
    r->pos = c->transform().position();
    r->rot = c->transform().rotation();
    r->version = c->transform().version();
    r->trigger = c->isTrigger;
    r->dynamic = false;
    r->hasShape = ws.shape != nullptr;
    if (!r->hasShape) return;  // degenerate: nothing in the world
    std::unique_ptr<btCollisionObject> obj = std::move(r->keptObject);
    if (obj) {
        obj->~btCollisionObject();
        new (obj.get()) btCollisionObject();
    } else {
        obj = std::make_unique<btCollisionObject>();
    }
    obj->setCollisionShape(ws.shape.get());
    obj->setWorldTransform(ColliderWorldFrame(c));
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj->setCollisionFlags(flags);
    obj->setUserPointer(r);
    mWorld->addCollisionObject(obj.get(), btBroadphaseProxy::DefaultFilter | JoinMark(*r), btBroadphaseProxy::AllFilter);
    obj->setActivationState(ISLAND_SLEEPING);
    r->object = std::move(obj);
}

// A record whose Bullet object still holds what it would be built from (a pooled object back
// from the pool) takes its pose, settings and rest again instead of a new build.
bool PhysicsWorld::Refresh(BodyRecord* r) {
    if (!r->object) return false;
    if (Rigidbody* rb = r->rigidbody) {
        if (r->dynamic == rb->isKinematic()) return false;
        auto* body = static_cast<btRigidBody*>(r->object.get());
        size_t n = 0;
        for (Collider* c : r->colliders) {
            const auto& ws = c->worldState();
            if (!ws.registered || !ws.shape) continue;
            if (n >= r->children.size() || r->children[n] != c) return false;
            const btCollisionShape* built = r->compound ? r->compound->getChildShape(static_cast<int>(n)) : body->getCollisionShape();
            if (built != ws.shape.get()) return false;
            ++n;
        }
        if (n != r->children.size()) return false;
        r->dirty = false;
        Transform& t = rb->transform();
        r->pos = t.position();
        r->rot = t.rotation();
        r->version = t.version();
        const btTransform frame = Frame(r->pos, r->rot);
        body->setWorldTransform(frame);
        body->setInterpolationWorldTransform(frame);
        body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
        body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
        body->clearForces();
        body->forceActivationState(ACTIVE_TAG);
        body->setDeactivationTime(0);
        rb->AttachBody(body, r);  // flags, mass, drag, gravity, velocity
        if (!r->dynamic) body->setActivationState(DISABLE_DEACTIVATION);
        if (r->hasShape) mWorld->updateSingleAabb(body);
        return true;
    }
    Collider* c = r->single;
    if (r->object->getCollisionShape() != c->worldState().shape.get() || r->trigger != c->isTrigger) return false;
    r->dirty = false;
    r->pos = c->transform().position();
    r->rot = c->transform().rotation();
    r->version = c->transform().version();
    r->object->setWorldTransform(ColliderWorldFrame(c));
    r->object->forceActivationState(ISLAND_SLEEPING);
    mWorld->updateSingleAabb(r->object.get());
    return true;
}

void PhysicsWorld::SyncPose(BodyRecord* r) {
    if (!r->object) return;
    if (Rigidbody* rb = r->rigidbody) {
        Transform& t = rb->transform();
        // An unchanged version means the pose read last time still holds.
        const bool bodyMoved = t.version() != r->version;
        Vector3 pos = bodyMoved ? t.position() : r->pos;
        Quaternion rot = bodyMoved ? t.rotation() : r->rot;
        r->version = t.version();
        auto* body = rb->body();
        bool moved = bodyMoved && !SameFrame(pos, rot, r->pos, r->rot);
        if (moved) {
            r->pos = pos;
            r->rot = rot;
            btTransform frame = Frame(pos, rot);
            body->setWorldTransform(frame);
            // Dynamic bodies jump there; kinematic ones move there during the step.
            if (r->dynamic) {
                body->setInterpolationWorldTransform(frame);
                body->activate(true);
            }
        }
        // Colliders on children that moved relative to the body.
        bool childMoved = false;
        if (r->compound) {
            btTransform toBody = Frame(pos, rot).inverse();
            for (size_t i = 0; i < r->children.size(); ++i) {
                Collider* c = r->children[i];
                if (&c->gameObject() == &rb->gameObject()) continue;
                if (c->transform().version() == r->childVersions[i]) continue;
                btTransform local = toBody * ColliderWorldFrame(c);
                r->childVersions[i] = c->transform().version();
                const btTransform& old = r->childFrames[i];
                if ((local.getOrigin() - old.getOrigin()).length2() > 1e-10f ||
                    std::fabs(local.getRotation().dot(old.getRotation())) < 1.0f - 1e-7f) {
                    r->childFrames[i] = local;
                    r->compound->updateChildTransform(static_cast<int>(i), local, false);
                    childMoved = true;
                }
            }
            if (childMoved) r->compound->recalculateLocalAabb();
        }
        if ((moved || childMoved) && !r->loose) mWorld->updateSingleAabb(body);
        return;
    }
    Transform& t = r->single->transform();
    if (t.version() == r->version) return;
    Vector3 pos = t.position();
    Quaternion rot = t.rotation();
    r->version = t.version();
    if (SameFrame(pos, rot, r->pos, r->rot)) return;
    r->pos = pos;
    r->rot = rot;
    r->object->setWorldTransform(ColliderWorldFrame(r->single));
    mWorld->updateSingleAabb(r->object.get());
}

// Is the collider's shape still the one built? Fields are compared when `edited` or the
// collider's key can change in place; the scale only when `moved` and its transform did.
bool PhysicsWorld::ShapeHolds(Collider* c, bool moved, bool edited) {
    auto& ws = c->worldState();
    if (!ws.built) return false;
    if ((edited || c->keyWatched()) && (c->isTrigger != ws.builtTrigger || !SameShapeKey(c->shapeKey(), ws.builtKey)))
        return false;
    if (!moved) return true;
    const Transform& t = c->transform();
    if (t.version() == ws.scaleVersion) return true;
    if (t.lossyScale() != ws.builtScale) return false;
    ws.scaleVersion = t.version();
    return true;
}

// The colliders and body on a watched transform that moved.
template <typename F>
void ForEachLinked(const Transform& t, F&& visit) {
    const auto* link = static_cast<const WatchLink*>(t.watcher());
    if (!link) return;
    for (Collider* c : link->colliders) visit(c, nullptr);
    if (link->body) visit(nullptr, link->body);
}

void PhysicsWorld::Link(Transform& t, Collider* c, Rigidbody* rb) {
    auto* link = static_cast<WatchLink*>(t.watcher());
    if (!link) {
        if (mSpareLinks.empty()) MakeSpareLinks();
        link = mSpareLinks.back();
        mSpareLinks.pop_back();
    }
    if (c) link->colliders.push_back(c);
    else link->body = rb;
    t.Watch(link);  // listed: its pose and scale are looked at in the next pass
}

// Links are made in batches with room for a few colliders each, and the spares' list has room
// for every link, so taking and giving back links as objects switch on and off allocates nothing.
void PhysicsWorld::MakeSpareLinks() {
    const size_t batch = std::max<size_t>(64, mLinks.size() / 2);
    for (size_t i = 0; i < batch; ++i) {
        mLinks.push_back(std::make_unique<WatchLink>());
        mLinks.back()->colliders.reserve(4);
    }
    mSpareLinks.reserve(mLinks.size());
    for (size_t i = mLinks.size() - batch; i < mLinks.size(); ++i) mSpareLinks.push_back(mLinks[i].get());
}

// A link emptied by switching off goes back to the spares: an object switched off is not listed
// when it moves (a whole target's pieces carried with it), and it takes a spare when it comes back.
void PhysicsWorld::Unlink(Transform& t, Collider* c, Rigidbody* rb) {
    auto* link = static_cast<WatchLink*>(t.watcher());
    if (!link) return;
    if (c) std::erase(link->colliders, c);
    else if (link->body == rb) link->body = nullptr;
    ReleaseLink(t);
}

void PhysicsWorld::ReleaseLink(Transform& t) {
    auto* link = static_cast<WatchLink*>(t.watcher());
    if (!link || link->body || !link->colliders.empty()) return;
    t.Watch(nullptr);
    mSpareLinks.push_back(link);
}

void PhysicsWorld::Reshape(Collider* c) {
    auto& ws = c->worldState();
    if (ws.built && c->isTrigger != ws.builtTrigger) PendOwner(c);
    mReshape.push_back(c);
    if (ws.record) {
        Teardown(ws.record);
        MarkDirty(ws.record);
    }
}

void PhysicsWorld::Prepare() {
    // Shapes to build again: new colliders, edited fields and changed scales. Only colliders
    // whose transform moved since the last look (the watched moves) and those with watched keys
    // are looked at, unless a field was assigned.
    mReshape.clear();
    const std::vector<Transform*>& moved = Transform::watchedMoves();
    const bool anyEdited = ShapeEdits::count != mSeenEdits || mUnbuilt;
    mSeenEdits = ShapeEdits::count;
    mUnbuilt = false;
    if (anyEdited) {
        for (Collider* c : mColliders)
            if (!ShapeHolds(c, true, true)) Reshape(c);
    } else {
        for (Collider* c : mWatched)
            if (!ShapeHolds(c, true, false)) Reshape(c);
        for (Transform* t : moved) {
            if (!t) continue;
            ForEachLinked(*t, [&](Collider* c, Rigidbody*) {
                if (c && !c->keyWatched() && !ShapeHolds(c, true, false)) Reshape(c);
            });
        }
    }
    if (mOwnershipDirty) ResolveOwnership();
    for (Collider* c : mReshape) BuildShapeOf(c);
    // Records marked since the last look; the ones destroyed (kept spare) or parked since wait.
    if (!mDirty.empty()) {
        for (size_t i = 0; i < mDirty.size(); ++i) {
            BodyRecord* r = mDirty[i];
            r->queued = false;
            if (!r->dirty || r->parked || (!r->rigidbody && !r->single)) continue;
            if (!Refresh(r)) {
                Teardown(r);
                Build(r);
            }
        }
        mDirty.clear();
        // An idle body's moves matter to nothing until it joins: it is not listed when its
        // parent moves (a whole target's pieces), and is watched again as it comes back.
        for (BodyRecord* r : mGoingIdle) {
            Park(r);
            Unlink(r->rigidbody->transform(), nullptr, r->rigidbody);
        }
        mGoingIdle.clear();
    }
    // Poses: the records of what moved, each once (a body's record also syncs its colliders'
    // children, which are listed beside it when the body moves).
    ++mSyncPass;
    for (Transform* t : moved) {
        if (!t) continue;
        ForEachLinked(*t, [&](Collider* c, Rigidbody* rb) {
            BodyRecord* r = c ? c->worldState().record : rb->record();
            if (!r || r->parked || r->syncPass == mSyncPass) return;
            r->syncPass = mSyncPass;
            SyncPose(r);
        });
    }
    Transform::ClearWatchedMoves();
}

// ---- stepping -----------------------------------------------------------------------------

void PhysicsWorld::Step(float dt) {
    if (mStepping || dt <= 0.0f) return;
    mStepping = true;
    for (Rigidbody* rb : mBodies) {
        if (!rb->hasMove) continue;
        rb->hasMove = false;
        rb->transform().SetPosition(rb->movePosition);
        rb->transform().SetRotation(rb->moveRotation);
    }
    Prepare();
    for (auto& r : mRecords) {
        btRigidBody* body = r->rigidbody ? r->rigidbody->body() : nullptr;
        if (!body) continue;
        r->preStepVelocity = FromBt(body->getLinearVelocity());
        // A body that does not spin gets no gyroscopic push: Bullet's term is exactly zero then,
        // and skipping it spares each falling cartridge a good part of its step.
        const int flags = body->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
        body->setFlags(body->getAngularVelocity().isZero() ? flags : flags | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    }
    mWorld->stepSimulation(dt, 0);
    for (auto& r : mRecords)
        if (r->loose) r->coasted = MoveLoose(*static_cast<btRigidBody*>(r->object.get()), dt);
    WriteBack();
    mStepping = false;
    DeliverContacts();
    LoseFallen();
}

// A step of Bullet's own for a body out of its world: gravity and forces, damping, then the move.
// A body that only coasts (a bullet in flight: no force, gravity, drag or spin) slides along its
// velocity as that step would slide it, and keeps its turn as it is.
bool PhysicsWorld::MoveLoose(btRigidBody& body, float dt) {
    if (!body.isActive()) return false;
    if (body.getAngularVelocity().isZero() && body.getTotalForce().isZero() && body.getTotalTorque().isZero() &&
        body.getGravity().isZero() && body.getLinearDamping() == 0.0f) {
        const btTransform& now = body.getWorldTransform();
        body.proceedToTransform(btTransform(now.getBasis(), now.getOrigin() + body.getLinearVelocity() * dt));
        return true;
    }
    body.applyGravity();
    body.applyDamping(dt);
    body.integrateVelocities(dt);
    btTransform next;
    body.predictIntegratedTransform(dt, next);
    body.proceedToTransform(next);
    body.clearForces();
    return false;
}

void PhysicsWorld::WriteBack() {
    for (auto& r : mRecords) {
        if (!r->dynamic || !r->object || !r->object->isActive()) continue;
        Transform& t = r->rigidbody->transform();
        const btTransform& frame = r->object->getWorldTransform();
        t.SetPosition(FromBt(frame.getOrigin()));
        if (!r->coasted) t.SetRotation(FromBt(frame.getRotation()));
        // What the transform now says, so the next sync sees no move.
        r->pos = t.position();
        r->rot = t.rotation();
        r->version = t.version();
        r->lost = false;
        if (!r->loose && frame.getOrigin().y() < kFallLimit) ++mFallen;
    }
}

// After the step's contact calls, so the last contacts of a body that fell past the limit are
// still delivered; one on its way back up (pushed) is left to fall back.
void PhysicsWorld::LoseFallen() {
    if (mFallen == 0) return;
    mFallen = 0;
    for (auto& r : mRecords) {
        auto* body = r->dynamic && !r->loose && r->object ? static_cast<btRigidBody*>(r->object.get()) : nullptr;
        if (!body || !body->isActive() || body->getWorldTransform().getOrigin().y() >= kFallLimit ||
            body->getLinearVelocity().y() > 0)
            continue;
        r->lost = true;
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        body->setActivationState(ISLAND_SLEEPING);
        if (btBroadphaseProxy* proxy = body->getBroadphaseHandle())
            mBroadphase->getOverlappingPairCache()->removeOverlappingPairsContainingProxy(proxy, mDispatcher.get());
    }
}

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* o, int childIndex) {
    BodyRecord* r = RecordOf(o);
    if (!r) return nullptr;
    if (r->single) return r->single;
    if (!r->compound) return r->children.empty() ? nullptr : r->children[0];
    if (childIndex < 0 || childIndex >= static_cast<int>(r->children.size())) return nullptr;
    return r->children[static_cast<size_t>(childIndex)];
}

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info,
                                   int* triangle) {
    // Bullet reports a compound's child index, or a mesh's triangle, in the same field.
    BodyRecord* r = RecordOf(o);
    int part = info ? info->m_triangleIndex : -1;
    bool compound = r && r->compound;
    *triangle = compound ? -1 : part;
    return ColliderOf(o, compound ? part : -1);
}

void PhysicsWorld::Clear() {
    for (Collider* c : std::vector<Collider*>(mColliders)) RemoveCollider(c);
    for (Rigidbody* rb : std::vector<Rigidbody*>(mBodies)) RemoveBody(rb);
    while (!mRecords.empty()) DestroyRecord(mRecords.back().get());
    while (!mParked.empty()) DestroyRecord(mParked.back().get());
    mTouching.clear();
    mTouchingPoints.clear();
    mPendingExits.clear();
    mPendingExitPoints.clear();
    mOwnershipDirty = false;
    for (BodyRecord* r : mDirty) r->queued = false;
    mDirty.clear();
    Transform::ClearWatchedMoves();
    std::fill(std::begin(mIgnore), std::end(mIgnore), 0u);
    queriesHitTriggers = true;
    SetGravity({0, -9.81f, 0});
}

// ---- the engine system --------------------------------------------------------------------

void PhysicsSystem::FixedStep(float step) { PhysicsWorld::Get().Step(step); }
void PhysicsSystem::OnReset() { PhysicsWorld::Get().Clear(); }

namespace {
PhysicsSystem& System() {
    static PhysicsSystem* system = new PhysicsSystem();
    return *system;
}
const bool kSystemAdded = [] {
    InstallPhysicsHeap();
    Engine::Instance().AddSystem(&System());
    return true;
}();
}  // namespace

}  // namespace engine
