// Physics queries and settings: rays, sphere and capsule casts, overlaps, gravity and the
// layer collision matrix. Colliders and bodies are in Collider.h and Rigidbody.h.
//   RaycastHit hit;
//   if (Physics::Raycast(camera->ScreenPointToRay(p), hit, 200, 1 << 10)) Pick(hit.collider.get());
//   for (auto& h : Physics::RaycastAll(ray, 100, mask)) ...   // nearest first
//   Physics::RaycastAll(ray, hits, 100, mask);  // into a list kept across frames: no allocation
// Queries see colliders where their transforms are now: moved objects are synced first.
#pragma once
#include <initializer_list>
#include <limits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class Collider;
class Component;
class Rigidbody;
class SceneObject;
class Transform;

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
    Ref<Collider> collider;  // null once the collider is destroyed
    int triangleIndex = -1;  // mesh colliders only

    // The body the collider belongs to, or null.
    Rigidbody* rigidbody() const;
    // The body's object where the collider belongs to one, else the collider's own.
    Transform* transform() const;
};

struct ContactPoint {
    Vector3 point;
    Vector3 normal;  // points from the other collider toward this one
    float separation = 0.0f;
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

// What OnCollisionEnter/Stay/Exit receive: the other side of the contact.
struct Collision {
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;
    Vector3 relativeVelocity;  // the other's velocity minus this one's, before the step
    std::vector<ContactPoint> contacts;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int i) const { return contacts[static_cast<size_t>(i)]; }
    // The other body's object, else the other collider's object; null once destroyed.
    SceneObject* gameObject() const;
    Transform* transform() const;
};

class Physics {
public:
    static constexpr int IgnoreRaycastLayer = 2;
    static constexpr int AllLayers = -1;
    static constexpr int DefaultRaycastLayers = ~(1 << IgnoreRaycastLayer);
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    // The nearest hit along the ray within maxDistance.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every collider along the ray (one hit each), nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Infinity,
                                              int layerMask = DefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The same into `hits` (emptied first), which keeps its capacity; returns the count.
    static int RaycastAll(const Ray& ray, std::vector<RaycastHit>& hits, float maxDistance = Infinity,
                          int layerMask = DefaultRaycastLayers,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // A sphere swept along the ray; distance is how far the sphere travelled.
    static bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance = Infinity,
                           int layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> SphereCastAll(const Ray& ray, float radius, float maxDistance = Infinity,
                                                 int layerMask = DefaultRaycastLayers,
                                                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // A capsule between the sphere centres point1 and point2 swept along direction.
    static bool CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, RaycastHit& hit,
                            float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> CapsuleCastAll(Vector3 point1, Vector3 point2, float radius, Vector3 direction,
                                                  float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                                                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every collider touching or inside the sphere.
    static std::vector<Collider*> OverlapSphere(Vector3 position, float radius, int layerMask = AllLayers,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    static Vector3 gravity();
    static void SetGravity(Vector3 g);
    // Whether queries asked with UseGlobal hit trigger colliders (default true).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);

    // The 32 x 32 collision matrix: objects on ignored layer pairs pass through each other
    // and get no contact calls. Layers outside 0-31 are ignored.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    // Pushes moved transforms into the world now (queries and steps do it themselves).
    static void SyncTransforms();
    // One step of `step` seconds: the engine's fixed step calls it; tools and benchmarks may too.
    static void Simulate(float step);

    // Told of each contact call a component carried out (one it implements) as it returns: the
    // component, the call's name ("OnCollisionEnter"...) and the other collider. For the tests
    // that hold the calls and their order. None by default.
    using ContactCallWatcher = void (*)(const Component& receiver, const char* call, const Collider& other);
    static ContactCallWatcher contactCallWatcher;
};

namespace LayerMask {
// A mask of the given layers: LayerMask::Of({8, 11}).
inline int Of(std::initializer_list<int> layers) {
    unsigned m = 0;
    for (int l : layers)
        if (l >= 0 && l < 32) m |= 1u << l;
    return static_cast<int>(m);
}
}  // namespace LayerMask

}  // namespace engine
