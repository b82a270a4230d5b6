/*
 * Answers ray, sweep and overlap queries against the Bullet world and forwards the global physics
 * settings to PhysicsWorld. A cast normalizes its direction, calls PhysicsWorld::Prepare, narrows
 * the broadphase to the wanted layers and lets Bullet or RayWalk report hits through a callback.
 * The callbacks pass them to Hits, which filters them and keeps either the nearest or one per
 * collider. Rays test plain boxes with EnterBox, while sweeps go through Bullet entirely. The
 * layer setting on the broadphase is shared state, held only for the duration of a query.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// An infinite query is cut here: Bullet works on segments, and a hit's precision is a
// fraction of the segment's length.
constexpr float kLongest = 1e5f;

// Decides which colliders a query may report. The trigger choice is settled once, at construction:
// Collide always includes them, UseGlobal follows the world's setting, and other values leave them
// out.
struct QueryFilter {
    int mask;
    bool triggers;
    QueryFilter(int layerMask, QueryTriggerInteraction q)
        : mask(layerMask),
          triggers(q == QueryTriggerInteraction::Collide ||
                   (q == QueryTriggerInteraction::UseGlobal && PhysicsWorld::Get().queriesHitTriggers)) {}
    bool Accepts(const Collider* c) const {
        if (!c || !c->IsAlive()) return false;
        if (c->isTrigger && !triggers) return false;
        // The layer number picks a bit of the mask: mask 5 (binary 101) accepts layers 0 and 2 but
        // not 1. The cast keeps the shift well defined for negative masks such as ~0. The layer
        // has to lie between 0 and 31.
        return (static_cast<unsigned>(mask) >> c->gameObject().layer()) & 1u;
    }
    // A quick look at a whole world object before its shapes are tested.
    bool MayAccept(const btCollisionObject* o) const {
        auto* r = static_cast<const BodyRecord*>(o->getUserPointer());
        if (!r || r->parked) return false;
        return r->single ? Accepts(r->single) : true;  // a body's colliders are checked one by one
    }
};

// The query's layers, told to the broadphase while it runs: the trees kept for other layers are
// passed over.
class QueryLayers {
public:
    // Must stay in scope for the whole Bullet call. This only saves work; QueryFilter still
    // decides about each collider.
    QueryLayers(PhysicsWorld& w, int mask) : mBroadphase(w.broadphase()) {
        mBroadphase.SetQueryLayers(static_cast<uint32_t>(mask));
    }
    // Puts back all layers rather than the earlier mask, so two of these must not be nested.
    ~QueryLayers() { mBroadphase.SetQueryLayers(~0u); }
    QueryLayers(const QueryLayers&) = delete;
    QueryLayers& operator=(const QueryLayers&) = delete;

private:
    LayeredBroadphase& mBroadphase;
};

// Collects hits as Bullet reports them: the nearest one, or the nearest per collider into a list.
class Hits {
public:
    // Nearest mode: the target is written only when a hit is accepted.
    Hits(const QueryFilter& f, float length, RaycastHit& nearest) : mFilter(f), mLength(length), mNearest(&nearest) {}
    // List mode: old entries are cleared at once, so even a query that ends early leaves no stale
    // hits.
    Hits(const QueryFilter& f, float length, std::vector<RaycastHit>& all) : mFilter(f), mLength(length), mAll(&all) {
        all.clear();
    }
    bool Wants(const btBroadphaseProxy* proxy) const {
        return mFilter.MayAccept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    // Returns the fraction Bullet should keep searching below.
    float Add(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info, float fraction,
              Vector3 point, const btVector3& normal, bool normalInWorldSpace, float closest) {
        int triangle;
        Collider* c = PhysicsWorld::ColliderOf(o, info, &triangle);
        // A body with several colliders passes the first look as a whole, so its parts are judged
        // here. Returning the old limit makes a rejected collider invisible instead of letting it
        // block what lies behind.
        if (!mFilter.Accepts(c)) return closest;
        RaycastHit h;
        h.point = point;
        // Bullet gives some normals in the object's frame; those are turned by its rotation first.
        h.normal = FromBt(normalInWorldSpace ? normal : o->getWorldTransform().getBasis() * normal).normalized();
        // Fractions run from 0 to 1 along the cast: 0.25 of a length of 40 is a distance of 10.
        h.distance = fraction * mLength;
        h.collider = c;
        h.triangleIndex = triangle;
        // Each accepted hit replaces the last without a comparison, since only hits nearer than
        // the current limit are reported. Returning the new fraction tightens that limit.
        if (!mAll) {
            *mNearest = std::move(h);
            mFound = true;
            return fraction;
        }
        // A mesh or a compound can be hit several times. Of hits at 3 and 7 on the same collider
        // only the one at 3 stays.
        auto same = std::find_if(mAll->begin(), mAll->end(), [c](const RaycastHit& x) { return x.collider.get() == c; });
        if (same == mAll->end()) mAll->push_back(std::move(h));
        else if (h.distance < same->distance) *same = std::move(h);
        // The limit is left alone in list mode, otherwise colliders behind the first hit would be
        // skipped.
        return closest;
    }
    // Nearest first; equal distances keep the order Bullet reported them in.
    int Finish() {
        if (!mAll) return mFound ? 1 : 0;
        auto& v = *mAll;
        // An insertion sort with a strict comparison, so equal distances never swap: 5, 2a, 2b
        // becomes 2a, 2b, 5.
        for (size_t i = 1; i < v.size(); ++i)
            for (size_t j = i; j > 0 && v[j].distance < v[j - 1].distance; --j) std::swap(v[j], v[j - 1]);
        return static_cast<int>(v.size());
    }

private:
    QueryFilter mFilter;
    float mLength;
    RaycastHit* mNearest = nullptr;
    // Null means nearest mode; Add and Finish branch on it.
    std::vector<RaycastHit>* mAll = nullptr;
    bool mFound = false;
};

// Bridges Bullet's ray results to Hits. It keeps both ends of the ray because a ray result carries
// a fraction but no point.
struct RayCallback : btCollisionWorld::RayResultCallback {
    Hits& hits;
    btVector3 from, to;
    RayCallback(Hits& h, btVector3 f, btVector3 t) : hits(h), from(f), to(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return hits.Wants(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // The limit is both stored and returned: later tests read m_closestHitFraction to skip
        // farther hits.
        return m_closestHitFraction = hits.Add(r.m_collisionObject, r.m_localShapeInfo, r.m_hitFraction,
                                               FromBt(from.lerp(to, r.m_hitFraction)), r.m_hitNormalLocal,
                                               normalInWorldSpace, m_closestHitFraction);
    }
};

// The same bridge for sweeps, where the result already has a contact point.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    Hits& hits;
    explicit SweepCallback(Hits& h) : hits(h) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return hits.Wants(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // For sweeps Bullet's "local" hit point is in world space.
        return m_closestHitFraction = hits.Add(r.m_hitCollisionObject, r.m_localShapeInfo, r.m_hitFraction,
                                               FromBt(r.m_hitPointLocal), r.m_hitNormalLocal, normalInWorldSpace,
                                               m_closestHitFraction);
    }
};

// Where the segment from `from` to `to` enters `box` (placed at `frame`), as a fraction of the
// segment, with the face's outward normal in world space. A segment starting inside or on the box
// enters nowhere, as with Bullet's convex casts.
bool EnterBox(const btBoxShape& box, const btTransform& frame, const btVector3& from, const btVector3& to,
              float& fraction, btVector3& normal) {
    const btMatrix3x3& basis = frame.getBasis();
    // Multiplying with the vector on the left applies the transposed matrix, which for a rotation
    // is its inverse.
    const btVector3 p = (from - frame.getOrigin()) * basis;  // into the box's frame
    const btVector3 d = (to - from) * basis;
    // Bullet stores a box shrunk by its collision margin; this gives the full half extents back.
    const btVector3 half = box.getHalfExtentsWithMargin();
    // The part of the segment inside the box, narrowed axis by axis. Starting from 0 and 1 limits
    // it to the segment itself.
    float enter = 0, leave = 1;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        // Running parallel to this pair of faces, the segment either misses the box or is not
        // limited by this axis. Leaving early also avoids dividing by almost zero.
        if (std::fabs(d[i]) < 1e-12f) {
            if (std::fabs(p[i]) > half[i]) return false;
            continue;
        }
        const float inv = 1.0f / d[i];
        // With half extent 1, start -5 and travel 10, the faces are crossed at 0.4 and 0.6.
        float t0 = (-half[i] - p[i]) * inv, t1 = (half[i] - p[i]) * inv;
        if (t0 > t1) std::swap(t0, t1);
        // The last face pair entered is the one really hit. Being strict, the test does not count
        // a start on the surface (t0 of 0) as an entry.
        if (t0 > enter) {
            enter = t0;
            axis = i;
        }
        leave = std::min(leave, t1);
        // Leaving one pair of faces before entering another means the segment passes by the box.
        if (enter > leave) return false;
    }
    if (axis < 0) return false;  // inside (or on the surface) at the start
    btVector3 local(0, 0, 0);
    // Moving in the positive direction enters through the negative face, so the normal points
    // against the travel.
    local[axis] = d[axis] > 0 ? -1.0f : 1.0f;
    normal = basis * local;
    fraction = enter;
    return true;
}

// The world objects a ray's bounds reach, tested one by one: boxes exactly, every other shape by
// Bullet's own test.
class RayWalk : public btBroadphaseRayCallback {
public:
    RayWalk(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb)
        : mFrom(from), mTo(to), mFromFrame(btQuaternion::getIdentity(), from), mToFrame(btQuaternion::getIdentity(), to),
          mCallback(cb) {
        // The base class fields filled here steer the broadphase's own box tests. The ends must
        // differ, which CastRay ensures by returning early for a zero length.
        const btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            // An axis the ray does not move along gets a huge inverse in place of a division by
            // zero.
            m_rayDirectionInverse[i] = dir[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        // The direction has length 1, so this is the ray's length, the farthest the broadphase
        // looks.
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (mCallback.m_closestHitFraction == 0.0f) return false;  // nothing can come nearer
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        // Returning true moves on to the next object; it does not mean a hit.
        if (!mCallback.needsCollision(object->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = object->getCollisionShape();
        // A box inside a compound takes this path too, as the object's own shape is then the
        // compound. The type check is also what makes the cast to btBoxShape below valid.
        if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) {
            btCollisionWorld::rayTestSingle(mFromFrame, mToFrame, object, shape, object->getWorldTransform(), mCallback);
            return true;
        }
        float fraction = 1;
        btVector3 normal;
        const bool mine = EnterBox(*static_cast<const btBoxShape*>(shape), object->getWorldTransform(), mFrom, mTo, fraction, normal);
        if (mine && fraction < mCallback.m_closestHitFraction) {
            // A single box has no child or triangle to name, hence the null shape info. The true
            // below says that EnterBox already turned the normal into world space.
            btCollisionWorld::LocalRayResult result(object, nullptr, normal, fraction);
            mCallback.addSingleResult(result, true);
        }
        return true;
    }

private:
    btVector3 mFrom, mTo;
    btTransform mFromFrame, mToFrame;
    btCollisionWorld::RayResultCallback& mCallback;
};

// Ray length as Bullet gets it; 0 when the query cannot hit anything.
float QueryLength(Vector3 direction, float maxDistance) {
    // Written as a negated comparison so that NaN is refused along with zero and negative
    // distances. An infinite distance comes out as 100000.
    if (!(maxDistance > 0) || direction.sqrMagnitude() < 1e-12f) return 0;
    return std::min(maxDistance, kLongest);
}

// Casts into `out`: a RaycastHit (the nearest) or a vector of them (one per collider).
template <typename Out>
int CastRay(const Ray& ray, float maxDistance, int mask, QueryTriggerInteraction q, Out& out) {
    // Normalizing makes maxDistance and hit distances world units, whatever the length of the
    // given direction.
    Vector3 dir = ray.direction.normalized();
    float len = QueryLength(dir, maxDistance);
    // Made before the length check so that a caller's list is emptied even when nothing can be
    // hit.
    Hits hits(QueryFilter(mask, q), len, out);
    if (len <= 0) return 0;
    PhysicsWorld& w = PhysicsWorld::Get();
    // Comes before the objects are read, so that pending changes to colliders count in this query.
    w.Prepare();
    btVector3 from = ToBt(ray.origin), to = ToBt(ray.origin + dir * len);
    RayCallback cb(hits, from, to);
    // Lives until the function returns, which covers the rayTest call below.
    QueryLayers layers(w, mask);
    RayWalk walk(from, to, cb);
    w.broadphase().rayTest(from, to, walk);
    return hits.Finish();
}

template <typename Out>
int Sweep(const btConvexShape& shape, Vector3 start, Quaternion rot, Vector3 direction, float maxDistance, int mask,
          QueryTriggerInteraction q, Out& out) {
    // Follows the same steps as CastRay, with Bullet's convex sweep in place of the walk.
    Vector3 dir = direction.normalized();
    float len = QueryLength(dir, maxDistance);
    Hits hits(QueryFilter(mask, q), len, out);
    if (len <= 0) return 0;
    PhysicsWorld& w = PhysicsWorld::Get();
    w.Prepare();
    SweepCallback cb(hits);
    // Both ends share one rotation, so the shape slides without turning.
    btTransform from(ToBt(rot), ToBt(start)), to(ToBt(rot), ToBt(start + dir * len));
    QueryLayers layers(w, mask);
    w.world().convexSweepTest(&shape, from, to, cb);
    return hits.Finish();
}

template <typename Out>
int CastCapsule(Vector3 p1, Vector3 p2, float radius, Vector3 direction, float maxDistance, int mask,
                QueryTriggerInteraction q, Out& out) {
    // Returns before a Hits exists, so `out` is left as it was given.
    if (!(radius > 0)) return 0;
    Vector3 axis = p2 - p1;
    float span = axis.magnitude();
    // Bullet's capsule stands along y and is turned onto the line from p1 to p2. Equal points
    // would divide by zero, so they get no rotation and the capsule acts as a sphere.
    Quaternion rot = span > Mathf::Epsilon ? Quaternion::FromToRotation(Vector3::up(), axis / span) : Quaternion::identity();
    btCapsuleShape capsule(radius, span);
    // The sweep starts at the capsule's middle: p1 (0, 0, 0) and p2 (0, 2, 0) give center (0, 1,
    // 0), span 2 and a full height of 2 plus twice the radius.
    return Sweep(capsule, (p1 + p2) * 0.5f, rot, direction, maxDistance, mask, q, out);
}

}  // namespace

// ---- hit records --------------------------------------------------------------------------

Rigidbody* RaycastHit::rigidbody() const {
    // Looked up at the time of the call, so the answer follows the collider's current body rather
    // than the one at the time of the hit.
    Collider* c = collider.get();
    return c ? c->attachedRigidbody() : nullptr;
}

Transform* RaycastHit::transform() const {
    // The body's transform comes before the collider's, so a hit on a child part leads to the
    // object that moves.
    if (Rigidbody* rb = rigidbody()) return &rb->transform();
    Collider* c = collider.get();
    return c ? &c->transform() : nullptr;
}

SceneObject* Collision::gameObject() const {
    // Prefers the body in the same way, but from the one stored in the record.
    if (Rigidbody* rb = rigidbody.get()) return &rb->gameObject();
    Collider* c = collider.get();
    return c ? &c->gameObject() : nullptr;
}

Transform* Collision::transform() const {
    SceneObject* o = gameObject();
    return o ? &o->transform() : nullptr;
}

// ---- queries ------------------------------------------------------------------------------

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, QueryTriggerInteraction q) {
    // A local result keeps the caller's `hit` untouched on a miss.
    RaycastHit nearest;
    if (!CastRay(ray, maxDistance, layerMask, q, nearest)) return false;
    hit = std::move(nearest);
    return true;
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction q) {
    RaycastHit hit;
    return Raycast(ray, hit, maxDistance, layerMask, q);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
    // Directions shorter than about a millionth are refused before a Ray is made from them.
    if (direction.sqrMagnitude() < 1e-12f) return false;
    return Raycast(Ray(origin, direction), hit, maxDistance, layerMask, q);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction q) {
    std::vector<RaycastHit> hits;
    CastRay(ray, maxDistance, layerMask, q, hits);
    return hits;
}

int Physics::RaycastAll(const Ray& ray, std::vector<RaycastHit>& hits, float maxDistance, int layerMask,
                        QueryTriggerInteraction q) {
    // The list is cleared, not replaced, so passing the same vector again reuses its memory.
    return CastRay(ray, maxDistance, layerMask, q, hits);
}

bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, int layerMask,
                         QueryTriggerInteraction q) {
    if (!(radius > 0)) return false;
    // The shape lives on the stack and is needed only during the sweep.
    btSphereShape sphere(radius);
    RaycastHit nearest;
    if (!Sweep(sphere, ray.origin, Quaternion::identity(), ray.direction, maxDistance, layerMask, q, nearest)) return false;
    hit = std::move(nearest);
    return true;
}

std::vector<RaycastHit> Physics::SphereCastAll(const Ray& ray, float radius, float maxDistance, int layerMask,
                                               QueryTriggerInteraction q) {
    std::vector<RaycastHit> hits;
    if (!(radius > 0)) return hits;
    btSphereShape sphere(radius);
    // No rotation is needed, since a sphere looks the same from every side.
    Sweep(sphere, ray.origin, Quaternion::identity(), ray.direction, maxDistance, layerMask, q, hits);
    return hits;
}

bool Physics::CapsuleCast(Vector3 p1, Vector3 p2, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                          int layerMask, QueryTriggerInteraction q) {
    RaycastHit nearest;
    if (!CastCapsule(p1, p2, radius, direction, maxDistance, layerMask, q, nearest)) return false;
    hit = std::move(nearest);
    return true;
}

std::vector<RaycastHit> Physics::CapsuleCastAll(Vector3 p1, Vector3 p2, float radius, Vector3 direction,
                                                float maxDistance, int layerMask, QueryTriggerInteraction q) {
    std::vector<RaycastHit> hits;
    CastCapsule(p1, p2, radius, direction, maxDistance, layerMask, q, hits);
    return hits;
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 position, float radius, int layerMask, QueryTriggerInteraction q) {
    if (!(radius > 0)) return {};
    PhysicsWorld& w = PhysicsWorld::Get();
    w.Prepare();
    btSphereShape sphere(radius);
    // The probe is never added to the world; contactTest only compares it with what is there.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(position)));
    struct Callback : btCollisionWorld::ContactResultCallback {
        QueryFilter filter;
        const btCollisionObject* probe;
        std::vector<Collider*> found;
        Callback(QueryFilter f, const btCollisionObject* p) : filter(f), probe(p) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return filter.MayAccept(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            // Bullet also reports pairs that are close but still apart, with a positive distance.
            // Exact touching, at 0, counts as overlap.
            if (cp.getDistance() > 0) return 0;
            // Bullet may pass the pair in either order, so the probe is used to find which side is
            // the other object.
            bool first = w0->getCollisionObject() != probe;
            const btCollisionObjectWrapper* other = first ? w0 : w1;
            int index = other->m_index >= 0 ? other->m_index : (first ? index0 : index1);
            auto* rec = static_cast<const BodyRecord*>(other->getCollisionObject()->getUserPointer());
            // The index names a child only for a compound. On a mesh it could be a triangle
            // number, so -1 is passed there.
            Collider* c = PhysicsWorld::ColliderOf(other->getCollisionObject(), rec && rec->compound ? index : -1);
            // One collider can give many contact points, so it is added only once, in the order
            // first reported.
            if (filter.Accepts(c) && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
            return 0;
        }
    } cb(QueryFilter(layerMask, q), &probe);
    QueryLayers layers(w, layerMask);
    w.world().contactTest(&probe, cb);
    return cb.found;
}

// ---- settings -----------------------------------------------------------------------------

Vector3 Physics::gravity() { return PhysicsWorld::Get().gravity(); }
void Physics::SetGravity(Vector3 g) { PhysicsWorld::Get().SetGravity(g); }
bool Physics::queriesHitTriggers() { return PhysicsWorld::Get().queriesHitTriggers; }
// Affects queries begun afterwards that use UseGlobal, because a running one has already read the
// setting.
void Physics::SetQueriesHitTriggers(bool hit) { PhysicsWorld::Get().queriesHitTriggers = hit; }
Physics::ContactCallWatcher Physics::contactCallWatcher = nullptr;

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { PhysicsWorld::Get().SetLayersIgnored(a, b, ignore); }
bool Physics::GetIgnoreLayerCollision(int a, int b) { return PhysicsWorld::Get().LayersIgnored(a, b); }
// The queries above that reach the world do this themselves, so they need no call to it first.
void Physics::SyncTransforms() { PhysicsWorld::Get().Prepare(); }
void Physics::Simulate(float step) { PhysicsWorld::Get().Step(step); }

}  // namespace engine
