// The layer matrix that decides which objects touch, and contact calls: the points Bullet found
// in a step, grouped by pair of colliders and compared with the pairs touching after the last
// step, become enter, stay and exit calls.
#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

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

// A call the receiver carried out goes to the watcher, if one is set.
void Watch(const Ref<Component>& receiver, Component::Phase phase, const char* name, const Ref<Collider>& other) {
    if (!Physics::contactCallWatcher) return;
    const Component* c = receiver.get();
    const Collider* o = other.get();
    if (c && o && c->Implements(phase)) Physics::contactCallWatcher(*c, name, *o);
}

Vector3 VelocityBefore(Collider* c) {
    Rigidbody* rb = c->attachedRigidbody();
    return rb && rb->record() ? rb->record()->preStepVelocity : Vector3{};
}

}  // namespace

// ---- the layer collision matrix -----------------------------------------------------------

bool PhysicsWorld::LayersIgnored(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (mIgnore[a] >> b) & 1u;
}

void PhysicsWorld::SetLayersIgnored(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    if (ignore) {
        mIgnore[a] |= 1u << b;
        mIgnore[b] |= 1u << a;
    } else if (LayersIgnored(a, b)) {
        mIgnore[a] &= ~(1u << b);
        mIgnore[b] &= ~(1u << a);
        // Pairs the matrix kept out were never made: objects on either layer join the
        // broadphase again, so the ones already overlapping meet.
        for (auto& r : mRecords)
            if (r->object && (r->layer() == a || r->layer() == b)) {
                Teardown(r.get());
                MarkDirty(r.get());
            }
    }
}

uint16_t PhysicsWorld::Listening(BodyRecord& r) {
    if (r.listensKnown && r.listenersSeen == Component::contactListenersWoken) return r.listens;
    uint16_t calls = 0;
    auto add = [&calls](const SceneObject& o) {
        for (const auto& c : o.components()) calls |= c->ContactCalls();
    };
    if (r.single) add(r.single->gameObject());
    for (const Collider* c : r.colliders) add(c->gameObject());
    if (r.owner) add(r.owner->gameObject());
    r.listens = calls;
    r.listensKnown = true;
    r.listenersSeen = Component::contactListenersWoken;
    return calls;
}

void PhysicsWorld::GatherContacts() {
    using P = Component::Phase;
    constexpr uint16_t kCollisionCalls = uint16_t(P::CollisionEnter) | uint16_t(P::CollisionStay) | uint16_t(P::CollisionExit);
    constexpr uint16_t kTriggerCalls = uint16_t(P::TriggerEnter) | uint16_t(P::TriggerStay) | uint16_t(P::TriggerExit);
    mRaw.clear();
    uint32_t order = 0;
    int n = mDispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = mDispatcher->getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        // Only the touches some component on either side takes calls of are gathered.
        auto* r0 = static_cast<BodyRecord*>(m->getBody0()->getUserPointer());
        auto* r1 = static_cast<BodyRecord*>(m->getBody1()->getUserPointer());
        if (!r0 || !r1) continue;
        const uint16_t wanted = Listening(*r0) | Listening(*r1);
        if (!(wanted & (kCollisionCalls | kTriggerCalls))) continue;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            // Bullet keeps points a hair apart too (within its contact margin): they count,
            // so a touch begins with the speed of the impact, before the solver stops it.
            const btManifoldPoint& pt = m->getContactPoint(j);
            Collider* a = ColliderOf(m->getBody0(), pt.m_index0);
            Collider* b = ColliderOf(m->getBody1(), pt.m_index1);
            if (!a || !b || a == b) continue;
            if (LayersIgnored(a->gameObject().layer(), b->gameObject().layer())) continue;
            const bool trigger = a->isTrigger || b->isTrigger;
            if (!(wanted & (trigger ? kTriggerCalls : kCollisionCalls))) continue;
            const bool swapped = b < a;
            // The manifold's normal points from body 1 toward body 0.
            const Vector3 normal = FromBt(pt.m_normalWorldOnB);
            mRaw.push_back({swapped ? b : a, swapped ? a : b, order++, trigger,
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
            Watch(r, triggerPhases[k], triggerNames[k], otherRef);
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
            Watch(r, collisionPhases[k], collisionNames[k], otherRef);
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

}  // namespace engine
