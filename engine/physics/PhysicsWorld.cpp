#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

bool SameFrame(Vector3 p, Quaternion q, Vector3 p2, Quaternion q2) { return p == p2 && q == q2; }

bool SameKey(const Collider::ShapeKey& a, const Collider::ShapeKey& b) { return std::memcmp(a.data(), b.data(), sizeof a) == 0; }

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

// Bullet refreshes the bounds of every awake object before a step. Static and kinematic ones
// move only when their pose is pushed, which refreshes their bounds then, and a body with no
// collider touches nothing and is hit by no query: only the bodies with a shape that Bullet
// moves itself are refreshed here.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (!body->isActive() || body->isKinematicObject()) continue;
            if (const BodyRecord* r = RecordOf(body); r && !r->hasShape) continue;
            updateSingleAabb(body);
        }
    }
};

// Which pairs of world objects are worth testing at all; layers are checked per step.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        BodyRecord* r0 = RecordOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        BodyRecord* r1 = RecordOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!r0 || !r1 || r0 == r1 || !r0->hasShape || !r1->hasShape) return false;
        if (r0->owner && r0->owner == r1->owner) return false;  // parts of one body
        if (r0->dynamic || r1->dynamic) return true;
        return (r0->trigger || r1->trigger) && (r0->owner || r1->owner);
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

// The components a contact call goes to: those of the collider's object, and of the body's object
// when the collider is on a child of it, that implement the call.
void CollectReceivers(Collider* self, Component::Phase phase, std::vector<Ref<Component>>& out) {
    out.clear();
    SceneObject* objects[2] = {&self->gameObject(), nullptr};
    if (Rigidbody* rb = self->attachedRigidbody(); rb && &rb->gameObject() != objects[0])
        objects[1] = &rb->gameObject();
    for (SceneObject* o : objects) {
        if (!o || !o->activeInHierarchy()) continue;
        for (auto& c : o->components())
            if (c->state().awoken && !c->state().destroyed && c->Implements(phase)) out.emplace_back(c.get());
    }
}

bool SamePair(const Collider* a, const Collider* b, const Collider* a2, const Collider* b2) { return a == a2 && b == b2; }
bool PairBefore(const Collider* a, const Collider* b, const Collider* a2, const Collider* b2) {
    return a != a2 ? a < a2 : b < b2;
}

Vector3 VelocityBefore(Collider* c) {
    Rigidbody* rb = c->attachedRigidbody();
    return rb && rb->record() ? rb->record()->preStepVelocity : Vector3{};
}

}  // namespace

Rigidbody* FindBodyAbove(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->parent())
        for (auto& c : o->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && !c->state().destroyed && rb->registered) return rb;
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
    mConfig = std::make_unique<btDefaultCollisionConfiguration>();
    mDispatcher = std::make_unique<btCollisionDispatcher>(mConfig.get());
    mDispatcher->setNearCallback(&NearCallback);
    mBroadphase = std::make_unique<btDbvtBroadphase>();
    mFilter = std::make_unique<PairFilter>();
    mBroadphase->getOverlappingPairCache()->setOverlapFilterCallback(mFilter.get());
    mSolver = std::make_unique<btSequentialImpulseConstraintSolver>();
    mWorld = std::make_unique<DynamicsWorld>(mDispatcher.get(), mBroadphase.get(), mSolver.get(), mConfig.get());
    mWorld->setGravity(ToBt(mGravity));
    // Static objects are kept asleep and their bounds updated only when they move.
    mWorld->setForceUpdateAllAabbs(false);
}

void PhysicsWorld::SetGravity(Vector3 g) {
    mGravity = g;
    mWorld->setGravity(ToBt(g));
    for (Rigidbody* rb : mBodies) rb->ApplySettings();
}

bool PhysicsWorld::LayersIgnored(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (mIgnore[a] >> b) & 1u;
}

void PhysicsWorld::SetLayersIgnored(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    if (ignore) {
        mIgnore[a] |= 1u << b;
        mIgnore[b] |= 1u << a;
    } else {
        mIgnore[a] &= ~(1u << b);
        mIgnore[b] &= ~(1u << a);
    }
}

// ---- registration -------------------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider* c) {
    auto& ws = c->worldState();
    if (ws.registered) return;
    ws.registered = true;
    ws.built = false;
    ws.ownerPending = true;
    mColliders.push_back(c);
    if (c->keyWatched()) mWatched.push_back(c);
    mUnbuilt = true;
    mOwnershipDirty = true;
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    auto& ws = c->worldState();
    if (!ws.registered) return;
    DropPairsOf(c);
    Detach(c);
    ws.shape.reset();
    ws.built = false;
    ws.registered = false;
    ws.ownerPending = false;
    std::erase(mColliders, c);
    if (c->keyWatched()) std::erase(mWatched, c);
}

// Colliders on the object or below it may now belong to another body.
void PhysicsWorld::MarkOwnersBelow(const SceneObject& object) {
    for (Collider* c : mColliders)
        for (const SceneObject* o = &c->gameObject(); o; o = o->parent())
            if (o == &object) {
                c->worldState().ownerPending = true;
                break;
            }
    mOwnershipDirty = true;
}

void PhysicsWorld::AddBody(Rigidbody* rb) {
    if (rb->registered) return;
    rb->registered = true;
    mBodies.push_back(rb);
    BodyRecord* r = NewRecord();
    r->rigidbody = r->owner = rb;
    rb->AttachBody(nullptr, r);
    MarkOwnersBelow(rb->gameObject());
}

void PhysicsWorld::RemoveBody(Rigidbody* rb) {
    if (!rb->registered) return;
    rb->registered = false;
    std::erase(mBodies, rb);
    if (BodyRecord* r = rb->record()) {
        for (Collider* c : r->colliders) c->worldState().record = nullptr;
        r->colliders.clear();
        DestroyRecord(r);
    }
    rb->DetachBody();
    // A body taken out (pooled, switched off) comes back at rest.
    rb->SetVelocity({});
    rb->SetAngularVelocity({});
    MarkOwnersBelow(rb->gameObject());
}

void PhysicsWorld::MarkDirty(BodyRecord* r) {
    if (!r) return;
    r->dirty = true;
    mAnyDirty = true;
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
    mAnyDirty = true;
    return mRecords.back().get();
}

void PhysicsWorld::DestroyRecord(BodyRecord* r) {
    Teardown(r);
    auto it = std::find_if(mRecords.begin(), mRecords.end(), [r](const std::unique_ptr<BodyRecord>& p) { return p.get() == r; });
    if (it == mRecords.end()) return;
    // Kept for the next body with its lists' room (pooled objects come and go every shot).
    std::unique_ptr<BodyRecord> spare = std::move(*it);
    mRecords.erase(it);
    spare->rigidbody = spare->owner = nullptr;
    spare->single = nullptr;
    spare->colliders.clear();
    spare->dirty = true;
    spare->trigger = spare->dynamic = false;
    spare->pos = {};
    spare->rot = {};
    spare->version = 0;
    spare->preStepVelocity = {};
    mSpareRecords.push_back(std::move(spare));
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

// ---- building -----------------------------------------------------------------------------

void PhysicsWorld::Teardown(BodyRecord* r) {
    if (r->object) {
        if (r->rigidbody && r->rigidbody->body()) r->rigidbody->AttachBody(nullptr, r);  // keeps its velocity
        mWorld->removeCollisionObject(r->object.get());
        r->object.reset();
    }
    r->compound.reset();
    r->children.clear();
    r->childFrames.clear();
    r->childVersions.clear();
    r->hasShape = false;
}

void PhysicsWorld::ResolveOwnership() {
    mOwnershipDirty = false;
    // A parent or component changed somewhere: every collider is looked at; else the ones marked.
    const bool all = SceneObject::structureVersion() != mStructureSeen;
    mStructureSeen = SceneObject::structureVersion();
    for (Collider* c : mColliders) {
        auto& ws = c->worldState();
        if (!all && !ws.ownerPending) continue;
        ws.ownerPending = false;
        ResolveOne(c);
    }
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
            if (!c->worldState().shape) continue;
            r->children.push_back(c);
            r->childFrames.push_back(toBody * ColliderWorldFrame(c));
            r->childVersions.push_back(c->transform().version());
        }
        r->hasShape = !r->children.empty();
        r->trigger = false;
        r->dynamic = !rb->isKinematic();
        // A kinematic body with nothing to collide with does nothing in the world (the pieces of
        // a breakable before it breaks): it stays out, and keeps its values for when it joins.
        if (!r->hasShape && !r->dynamic) {
            rb->AttachBody(nullptr, r);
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
            if (!r->empty) r->empty = std::make_unique<btEmptyShape>();
            shape = r->empty.get();
        }
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape);
        auto body = std::make_unique<btRigidBody>(info);
        body->setWorldTransform(bodyFrame);
        body->setInterpolationWorldTransform(bodyFrame);
        body->setUserPointer(r);
        btRigidBody* raw = body.get();
        r->object = std::move(body);
        rb->AttachBody(raw, r);  // flags, mass, drag, gravity, velocity
        mWorld->addRigidBody(raw);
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
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(ws.shape.get());
    obj->setWorldTransform(ColliderWorldFrame(c));
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj->setCollisionFlags(flags);
    obj->setUserPointer(r);
    mWorld->addCollisionObject(obj.get());
    obj->setActivationState(ISLAND_SLEEPING);
    r->object = std::move(obj);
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
        if (moved || childMoved) mWorld->updateSingleAabb(body);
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
    if ((edited || c->keyWatched()) && (c->isTrigger != ws.builtTrigger || !SameKey(c->shapeKey(), ws.builtKey)))
        return false;
    if (!moved) return true;
    const Transform& t = c->transform();
    if (t.version() == ws.scaleVersion) return true;
    if (t.lossyScale() != ws.builtScale) return false;
    ws.scaleVersion = t.version();
    return true;
}

void PhysicsWorld::Prepare() {
    // Shapes to build again: new colliders, edited fields and changed scales. With nothing moved
    // and no field assigned since the last look, only colliders with watched keys are looked at.
    mReshape.clear();
    const bool anyMoved = Transform::changeCount() != mSyncedChanges;
    const bool anyEdited = ShapeEdits::count != mSeenEdits || mUnbuilt;
    mSeenEdits = ShapeEdits::count;
    mUnbuilt = false;
    for (Collider* c : anyMoved || anyEdited ? mColliders : mWatched) {
        if (ShapeHolds(c, anyMoved, anyEdited)) continue;
        auto& ws = c->worldState();
        if (ws.built && c->isTrigger != ws.builtTrigger) {
            ws.ownerPending = true;
            mOwnershipDirty = true;
        }
        mReshape.push_back(c);
        if (ws.record) {
            Teardown(ws.record);
            MarkDirty(ws.record);
        }
    }
    if (mOwnershipDirty) ResolveOwnership();
    for (Collider* c : mReshape) {
        auto& ws = c->worldState();
        ws.shape.reset();
        ws.builtScale = c->transform().lossyScale();
        ws.scaleVersion = c->transform().version();
        ws.builtKey = c->shapeKey();
        ws.builtTrigger = c->isTrigger;
        ws.built = true;
        ws.shape = c->BuildShape(ws.builtScale);
        if (ws.shape) ws.shape->setUserPointer(c);
    }
    if (mAnyDirty) {
        mAnyDirty = false;
        for (auto& r : mRecords)
            if (r->dirty) {
                Teardown(r.get());
                Build(r.get());
            }
    }
    // Poses: only when some transform moved since the last sync.
    if (anyMoved) {
        mSyncedChanges = Transform::changeCount();
        for (auto& r : mRecords) SyncPose(r.get());
    }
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
    for (auto& r : mRecords)
        if (r->rigidbody && r->rigidbody->body()) r->preStepVelocity = FromBt(r->rigidbody->body()->getLinearVelocity());
    mWorld->stepSimulation(dt, 0);
    WriteBack();
    mStepping = false;
    DeliverContacts();
}

void PhysicsWorld::WriteBack() {
    for (auto& r : mRecords) {
        if (!r->dynamic || !r->object || !r->object->isActive()) continue;
        Transform& t = r->rigidbody->transform();
        const btTransform& frame = r->object->getWorldTransform();
        t.SetPosition(FromBt(frame.getOrigin()));
        t.SetRotation(FromBt(frame.getRotation()));
        // What the transform now says, so the next sync sees no move.
        r->pos = t.position();
        r->rot = t.rotation();
        r->version = t.version();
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

void PhysicsWorld::GatherContacts() {
    mRaw.clear();
    uint32_t order = 0;
    int n = mDispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = mDispatcher->getManifoldByIndexInternal(i);
        for (int j = 0; j < m->getNumContacts(); ++j) {
            // Bullet keeps points a hair apart too (within its contact margin): they count,
            // so a touch begins with the speed of the impact, before the solver stops it.
            const btManifoldPoint& pt = m->getContactPoint(j);
            Collider* a = ColliderOf(m->getBody0(), pt.m_index0);
            Collider* b = ColliderOf(m->getBody1(), pt.m_index1);
            if (!a || !b || a == b) continue;
            if (LayersIgnored(a->gameObject().layer(), b->gameObject().layer())) continue;
            const bool swapped = b < a;
            // The manifold's normal points from body 1 toward body 0.
            const Vector3 normal = FromBt(pt.m_normalWorldOnB);
            mRaw.push_back({swapped ? b : a, swapped ? a : b, order++, a->isTrigger || b->isTrigger,
                            FromBt(pt.m_positionWorldOnB), swapped ? -normal : normal, pt.getDistance()});
        }
    }
    // By pair, each pair's points in the order Bullet gave them.
    std::sort(mRaw.begin(), mRaw.end(), [](const RawPoint& x, const RawPoint& y) {
        if (!SamePair(x.a, x.b, y.a, y.b)) return PairBefore(x.a, x.b, y.a, y.b);
        return x.order < y.order;
    });
    mGathered.clear();
    mGatheredPoints.clear();
    for (const RawPoint& raw : mRaw) {
        if (mGathered.empty() || !SamePair(mGathered.back().a.rawUnchecked(), mGathered.back().b.rawUnchecked(), raw.a, raw.b)) {
            Pair p;
            p.a = const_cast<Collider*>(raw.a);
            p.b = const_cast<Collider*>(raw.b);
            p.trigger = raw.trigger;
            p.first = static_cast<uint32_t>(mGatheredPoints.size());
            mGathered.push_back(std::move(p));
        }
        Pair& p = mGathered.back();
        if (p.trigger) continue;
        ContactPoint cp;
        cp.point = raw.point;
        cp.normal = raw.normal;
        cp.separation = raw.separation;
        cp.thisCollider = p.a;
        cp.otherCollider = p.b;
        mGatheredPoints.push_back(std::move(cp));
        ++p.count;
    }
}

void PhysicsWorld::DropPairsOf(const Collider* c) {
    for (size_t i = 0; i < mTouching.size();) {
        const Pair& p = mTouching[i];
        if (p.a.rawUnchecked() != c && p.b.rawUnchecked() != c) {
            ++i;
            continue;
        }
        Pair exit = p;
        exit.first = static_cast<uint32_t>(mPendingExitPoints.size());
        mPendingExitPoints.insert(mPendingExitPoints.end(), mTouchingPoints.begin() + p.first,
                                  mTouchingPoints.begin() + p.first + p.count);
        mPendingExits.push_back(std::move(exit));
        mTouching.erase(mTouching.begin() + static_cast<long>(i));
    }
}

void PhysicsWorld::AddCall(Phase phase, const Pair& pair, const std::vector<ContactPoint>& points) {
    Call call{phase, pair};
    call.pair.first = static_cast<uint32_t>(mCallPoints.size());
    mCallPoints.insert(mCallPoints.end(), points.begin() + pair.first, points.begin() + pair.first + pair.count);
    mCalls.push_back(std::move(call));
}

void PhysicsWorld::Deliver(const Ref<Collider>& selfRef, const Ref<Collider>& otherRef, bool trigger, Phase phase,
                           uint32_t first, uint32_t count, bool selfIsA) {
    Collider* self = selfRef.get();
    Collider* other = otherRef.get();
    if (!self || !other) return;
    using P = Component::Phase;
    static const P triggerPhases[] = {P::TriggerEnter, P::TriggerStay, P::TriggerExit};
    static const P collisionPhases[] = {P::CollisionEnter, P::CollisionStay, P::CollisionExit};
    static const char* triggerNames[] = {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"};
    static const char* collisionNames[] = {"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"};
    const int k = static_cast<int>(phase);
    // Calls made by these calls deliver with the next level's lists.
    if (mDeliveries.size() <= mDeliveryDepth) mDeliveries.push_back(std::make_unique<Delivery>());
    Delivery& d = *mDeliveries[mDeliveryDepth];
    CollectReceivers(self, trigger ? triggerPhases[k] : collisionPhases[k], d.receivers);
    if (d.receivers.empty()) return;
    ++mDeliveryDepth;
    if (trigger) {
        for (auto& r : d.receivers) {
            Component* c = r.get();
            if (!c) continue;
            Engine::SafeCall(triggerNames[k], c, [&] {
                Collider* o = otherRef.get();
                if (!o) return;
                if (phase == Phase::Enter) c->OnTriggerEnter(*o);
                else if (phase == Phase::Stay) c->OnTriggerStay(*o);
                else c->OnTriggerExit(*o);
            });
        }
    } else {
        Collision& col = d.collision;
        col.collider = other;
        col.rigidbody = other->attachedRigidbody();
        col.relativeVelocity = VelocityBefore(other) - VelocityBefore(self);
        col.contacts.assign(mCallPoints.begin() + first, mCallPoints.begin() + first + count);
        if (!selfIsA)
            for (auto& cp : col.contacts) {
                cp.normal = -cp.normal;
                std::swap(cp.thisCollider, cp.otherCollider);
            }
        for (auto& r : d.receivers) {
            Component* c = r.get();
            if (!c) continue;
            Engine::SafeCall(collisionNames[k], c, [&] {
                if (phase == Phase::Enter) c->OnCollisionEnter(col);
                else if (phase == Phase::Stay) c->OnCollisionStay(col);
                else c->OnCollisionExit(col);
            });
        }
    }
    --mDeliveryDepth;
}

void PhysicsWorld::DeliverContacts() {
    GatherContacts();
    // A step run by a contact call delivers its own calls above the ones being delivered.
    const size_t callBase = mCalls.size(), pointBase = mCallPoints.size();
    for (const Pair& p : mPendingExits) AddCall(Phase::Exit, p, mPendingExitPoints);
    mPendingExits.clear();
    mPendingExitPoints.clear();
    // Both lists are in pair order: new pairs enter, old ones stay, the ones gone exit.
    size_t j = 0;
    for (const Pair& p : mGathered) {
        const Collider *a = p.a.rawUnchecked(), *b = p.b.rawUnchecked();
        while (j < mTouching.size() && PairBefore(mTouching[j].a.rawUnchecked(), mTouching[j].b.rawUnchecked(), a, b)) ++j;
        const bool was = j < mTouching.size() && SamePair(mTouching[j].a.rawUnchecked(), mTouching[j].b.rawUnchecked(), a, b);
        AddCall(was ? Phase::Stay : Phase::Enter, p, mGatheredPoints);
    }
    j = 0;
    for (const Pair& p : mTouching) {
        const Collider *a = p.a.rawUnchecked(), *b = p.b.rawUnchecked();
        while (j < mGathered.size() && PairBefore(mGathered[j].a.rawUnchecked(), mGathered[j].b.rawUnchecked(), a, b)) ++j;
        if (!(j < mGathered.size() && SamePair(mGathered[j].a.rawUnchecked(), mGathered[j].b.rawUnchecked(), a, b)))
            AddCall(Phase::Exit, p, mTouchingPoints);
    }
    std::swap(mTouching, mGathered);
    std::swap(mTouchingPoints, mGatheredPoints);
    // Calls may enable, disable or destroy colliders: everything they touch is held by Ref.
    const size_t callEnd = mCalls.size();
    for (size_t i = callBase; i < callEnd; ++i) {
        const Call call = mCalls[i];  // a copy: nested deliveries may grow the list
        Deliver(call.pair.a, call.pair.b, call.pair.trigger, call.phase, call.pair.first, call.pair.count, true);
        Deliver(call.pair.b, call.pair.a, call.pair.trigger, call.phase, call.pair.first, call.pair.count, false);
    }
    mCalls.resize(callBase);
    mCallPoints.resize(pointBase);
}

void PhysicsWorld::Clear() {
    for (Collider* c : std::vector<Collider*>(mColliders)) RemoveCollider(c);
    for (Rigidbody* rb : std::vector<Rigidbody*>(mBodies)) RemoveBody(rb);
    while (!mRecords.empty()) DestroyRecord(mRecords.back().get());
    mTouching.clear();
    mTouchingPoints.clear();
    mPendingExits.clear();
    mPendingExitPoints.clear();
    mOwnershipDirty = mAnyDirty = false;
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
    Engine::Instance().AddSystem(&System());
    return true;
}();
}  // namespace

// ---- template fields ----------------------------------------------------------------------

namespace physics_json {
void Read(const nlohmann::json& j, const char* key, float& out) {
    if (auto it = j.find(key); it != j.end() && it->is_number()) out = it->get<float>();
}
void Read(const nlohmann::json& j, const char* key, int& out) {
    if (auto it = j.find(key); it != j.end() && it->is_number_integer()) out = it->get<int>();
}
void Read(const nlohmann::json& j, const char* key, bool& out) {
    if (auto it = j.find(key); it != j.end() && it->is_boolean()) out = it->get<bool>();
}
static bool ToVector3(const nlohmann::json& v, Vector3& out) {
    if (!v.is_array() || v.size() != 3) return false;
    for (const auto& x : v)
        if (!x.is_number()) return false;
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    return true;
}
void Read(const nlohmann::json& j, const char* key, Vector3& out) {
    if (auto it = j.find(key); it != j.end()) ToVector3(*it, out);
}
}  // namespace physics_json

}  // namespace engine
