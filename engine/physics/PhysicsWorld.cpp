#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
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

template <typename F>
void ForReceivers(Collider* self, F&& f) {
    // The collider's object, and the body's object when the collider is on a child of it.
    SceneObject* objects[2] = {&self->gameObject(), nullptr};
    if (Rigidbody* rb = self->attachedRigidbody(); rb && &rb->gameObject() != objects[0])
        objects[1] = &rb->gameObject();
    std::vector<Ref<Component>> targets;
    for (SceneObject* o : objects) {
        if (!o || !o->activeInHierarchy()) continue;
        for (auto& c : o->components())
            if (c->state().awoken && !c->state().destroyed) targets.emplace_back(c.get());
    }
    for (auto& t : targets)
        if (Component* c = t.get()) f(c);
}

Vector3 VelocityBefore(Collider* c) {
    Rigidbody* rb = c->attachedRigidbody();
    return rb && rb->record() ? rb->record()->preStepVelocity : Vector3{};
}

}  // namespace

Rigidbody* FindBodyAbove(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->parent())
        for (Rigidbody* rb : o->GetComponents<Rigidbody>())
            if (rb->registered) return rb;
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
    mWorld = std::make_unique<btDiscreteDynamicsWorld>(mDispatcher.get(), mBroadphase.get(), mSolver.get(), mConfig.get());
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
    mColliders.push_back(c);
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
    std::erase(mColliders, c);
}

void PhysicsWorld::AddBody(Rigidbody* rb) {
    if (rb->registered) return;
    rb->registered = true;
    mBodies.push_back(rb);
    BodyRecord* r = NewRecord();
    r->rigidbody = r->owner = rb;
    rb->AttachBody(nullptr, r);
    mOwnershipDirty = true;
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
    mOwnershipDirty = true;
}

void PhysicsWorld::MarkDirty(BodyRecord* r) {
    if (!r) return;
    r->dirty = true;
    mAnyDirty = true;
}

BodyRecord* PhysicsWorld::NewRecord() {
    mRecords.push_back(std::make_unique<BodyRecord>());
    mAnyDirty = true;
    return mRecords.back().get();
}

void PhysicsWorld::DestroyRecord(BodyRecord* r) {
    Teardown(r);
    std::erase_if(mRecords, [r](const std::unique_ptr<BodyRecord>& p) { return p.get() == r; });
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
    r->hasShape = false;
}

void PhysicsWorld::ResolveOwnership() {
    mOwnershipDirty = false;
    for (Collider* c : mColliders) {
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
                continue;
            }
            Detach(c);
            BodyRecord* r = NewRecord();
            r->single = c;
            r->owner = rb;
            ws.record = r;
        } else {
            if (now == rb->record()) continue;
            Detach(c);
            ws.record = rb->record();
            ws.record->colliders.push_back(c);
            Teardown(ws.record);
            MarkDirty(ws.record);
        }
    }
}

void PhysicsWorld::Build(BodyRecord* r) {
    r->dirty = false;
    if (Rigidbody* rb = r->rigidbody) {
        Transform& t = rb->transform();
        r->pos = t.position();
        r->rot = t.rotation();
        btTransform bodyFrame = Frame(r->pos, r->rot);
        btTransform toBody = bodyFrame.inverse();
        for (Collider* c : r->colliders) {
            if (!c->worldState().shape) continue;
            r->children.push_back(c);
            r->childFrames.push_back(toBody * ColliderWorldFrame(c));
        }
        r->hasShape = !r->children.empty();
        r->trigger = false;
        r->dynamic = !rb->isKinematic();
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
        Vector3 pos = t.position();
        Quaternion rot = t.rotation();
        auto* body = rb->body();
        bool moved = !SameFrame(pos, rot, r->pos, r->rot);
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
                btTransform local = toBody * ColliderWorldFrame(c);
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
    Vector3 pos = t.position();
    Quaternion rot = t.rotation();
    if (SameFrame(pos, rot, r->pos, r->rot)) return;
    r->pos = pos;
    r->rot = rot;
    r->object->setWorldTransform(ColliderWorldFrame(r->single));
    mWorld->updateSingleAabb(r->object.get());
}

void PhysicsWorld::Prepare() {
    // Shapes whose fields, scale or trigger flag changed.
    std::vector<Collider*> reshape;
    for (Collider* c : mColliders) {
        auto& ws = c->worldState();
        Vector3 scale = c->transform().lossyScale();
        Collider::ShapeKey key = c->shapeKey();
        if (ws.built && key == ws.builtKey && scale == ws.builtScale && c->isTrigger == ws.builtTrigger) continue;
        if (ws.built && c->isTrigger != ws.builtTrigger) mOwnershipDirty = true;
        reshape.push_back(c);
        if (ws.record) {
            Teardown(ws.record);
            MarkDirty(ws.record);
        }
    }
    if (mOwnershipDirty) ResolveOwnership();
    for (Collider* c : reshape) {
        auto& ws = c->worldState();
        ws.shape.reset();
        ws.builtScale = c->transform().lossyScale();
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
    for (auto& r : mRecords) SyncPose(r.get());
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

void PhysicsWorld::GatherContacts(std::map<PairKey, Pair>& out) {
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
            bool swapped = b < a;
            PairKey key = swapped ? PairKey{b, a} : PairKey{a, b};
            Pair& p = out[key];
            if (!p.a) {
                p.a = const_cast<Collider*>(key.first);
                p.b = const_cast<Collider*>(key.second);
                p.trigger = a->isTrigger || b->isTrigger;
            }
            if (p.trigger) continue;
            // The manifold's normal points from body 1 toward body 0.
            Vector3 normal = FromBt(pt.m_normalWorldOnB);
            ContactPoint cp;
            cp.point = FromBt(pt.m_positionWorldOnB);
            cp.normal = swapped ? -normal : normal;
            cp.separation = pt.getDistance();
            cp.thisCollider = p.a;
            cp.otherCollider = p.b;
            p.points.push_back(cp);
        }
    }
}

void PhysicsWorld::DropPairsOf(const Collider* c) {
    for (auto it = mTouching.begin(); it != mTouching.end();) {
        if (it->first.first == c || it->first.second == c) {
            mPendingExits.push_back(std::move(it->second));
            it = mTouching.erase(it);
        } else {
            ++it;
        }
    }
}

namespace {
enum class Phase { Enter, Stay, Exit };

void Deliver(const Ref<Collider>& selfRef, const Ref<Collider>& otherRef, bool trigger, Phase phase,
             const std::vector<ContactPoint>& points, bool selfIsA) {
    Collider* self = selfRef.get();
    Collider* other = otherRef.get();
    if (!self || !other) return;
    if (trigger) {
        static const char* names[] = {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"};
        ForReceivers(self, [&](Component* c) {
            Ref<Collider> o = otherRef;
            Engine::SafeCall(names[static_cast<int>(phase)], c, [&] {
                if (!o) return;
                if (phase == Phase::Enter) c->OnTriggerEnter(*o);
                else if (phase == Phase::Stay) c->OnTriggerStay(*o);
                else c->OnTriggerExit(*o);
            });
        });
        return;
    }
    Collision col;
    col.collider = other;
    col.rigidbody = other->attachedRigidbody();
    col.relativeVelocity = VelocityBefore(other) - VelocityBefore(self);
    col.contacts = points;
    for (auto& cp : col.contacts) {
        if (!selfIsA) {
            cp.normal = -cp.normal;
            std::swap(cp.thisCollider, cp.otherCollider);
        }
    }
    static const char* names[] = {"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"};
    ForReceivers(self, [&](Component* c) {
        Engine::SafeCall(names[static_cast<int>(phase)], c, [&] {
            if (phase == Phase::Enter) c->OnCollisionEnter(col);
            else if (phase == Phase::Stay) c->OnCollisionStay(col);
            else c->OnCollisionExit(col);
        });
    });
}

void DeliverBoth(const Ref<Collider>& a, const Ref<Collider>& b, bool trigger, Phase phase,
                 const std::vector<ContactPoint>& points) {
    Deliver(a, b, trigger, phase, points, true);
    Deliver(b, a, trigger, phase, points, false);
}
}  // namespace

void PhysicsWorld::DeliverContacts() {
    std::map<PairKey, Pair> now;
    GatherContacts(now);
    std::vector<std::pair<Phase, Pair>> calls;
    for (auto& p : mPendingExits) calls.emplace_back(Phase::Exit, std::move(p));
    mPendingExits.clear();
    for (auto& [key, p] : now) calls.emplace_back(mTouching.count(key) ? Phase::Stay : Phase::Enter, p);
    for (auto& [key, p] : mTouching)
        if (!now.count(key)) calls.emplace_back(Phase::Exit, std::move(p));
    mTouching = std::move(now);
    // Calls may enable, disable or destroy colliders: everything they touch is held by Ref.
    for (auto& [phase, p] : calls) DeliverBoth(p.a, p.b, p.trigger, phase, p.points);
}

void PhysicsWorld::Clear() {
    for (Collider* c : std::vector<Collider*>(mColliders)) RemoveCollider(c);
    for (Rigidbody* rb : std::vector<Rigidbody*>(mBodies)) RemoveBody(rb);
    while (!mRecords.empty()) DestroyRecord(mRecords.back().get());
    mTouching.clear();
    mPendingExits.clear();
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
