// Colliders: box, sphere, capsule and triangle mesh. A collider on an object with a Rigidbody
// (or below one) moves with that body; without one it is static and follows its transform
// (tracks, tweens and animators may move it). Enabled colliders on active objects are in the
// world; disabling or deactivating takes them out. Sizes are in local units, scaled by the
// object's scale. A collider of zero size is kept out of the world and is never hit.
// Triggers and concave meshes under a body are not part of its shape: they follow its
// transform (a step behind) and still report the body as theirs.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class btCollisionShape;
class btTriangleIndexVertexArray;

namespace engine {

class Mesh;
class Rigidbody;
struct BodyRecord;

// Frees a Bullet shape where Bullet's headers are seen.
struct ShapeDeleter {
    void operator()(btCollisionShape* shape) const;
};
using ShapePtr = std::unique_ptr<btCollisionShape, ShapeDeleter>;

// Assignments to any collider's shape fields; the world compares shapes only after one.
struct ShapeEdits {
    static inline uint32_t count = 0;
};

// A field a collider's shape is built from: it reads as its value, and assigning it counts.
template <typename T>
class ShapeField {
public:
    ShapeField(T value = T{}) : mValue(value) {}
    ShapeField(const ShapeField&) = default;
    ShapeField& operator=(T value) {
        mValue = value;
        ++ShapeEdits::count;
        return *this;
    }
    ShapeField& operator=(const ShapeField& other) { return *this = other.mValue; }
    operator T() const { return mValue; }
    T get() const { return mValue; }

private:
    T mValue;
};

class Collider : public Component {
public:
    ~Collider() override;

    ShapeField<Vector3> center;
    // Triggers block nothing; they get OnTriggerEnter/Stay/Exit instead of collision calls.
    ShapeField<bool> isTrigger = false;

    // The body this collider moves with (on its object or a parent), or null.
    Rigidbody* attachedRigidbody() const;
    // Is the collider in the world now (enabled, active, not degenerate)?
    bool inWorld() const;
    // For a collider kept switched off until play switches it on (a breakable's pieces): makes
    // now what switching it on would build (its shape, its body's Bullet object); after a batch,
    // KeepRoomToJoin keeps room for their places in the world, so a switch-on builds nothing.
    void ReadyToJoin();
    static void KeepRoomToJoin();

    void OnEnable() override;
    void OnDisable() override;
    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;

    // World bookkeeping (PhysicsWorld only).
    using ShapeKey = std::array<float, 8>;
    // The fields the shape is built from, compared after an edit to find the edited shapes.
    virtual ShapeKey shapeKey() const = 0;
    // Can the key change with no shape field assigned (a mesh edited in place)? Such colliders
    // are compared before every query.
    virtual bool keyWatched() const { return false; }
    // The shape in the object's frame, scaled by `scale` (center not applied); null when degenerate.
    virtual ShapePtr BuildShape(Vector3 scale) = 0;
    // Concave shapes cannot be part of a moving body; they follow their transform instead.
    virtual bool isConcave() const { return false; }
    struct WorldState {
        BodyRecord* record = nullptr;
        ShapePtr shape;
        ShapeKey builtKey{};
        Vector3 builtScale;
        uint32_t scaleVersion = 0;  // transform version when the scale last matched builtScale
        bool builtTrigger = false;
        bool built = false;
        bool registered = false;
        bool ownerPending = false;  // the body it belongs to is to be looked up again
        bool waiting = false;       // made ready to join while switched off (PhysicsWorld::ReadyToJoin)
        size_t slot = 0, watchSlot = 0, pendingSlot = 0;  // places in the world's lists
    };
    WorldState& worldState() { return mWorld; }

private:
    WorldState mWorld;
};

class BoxCollider : public Collider {
    COMPONENT(BoxCollider)
public:
    ShapeField<Vector3> size = Vector3::one();
    ShapeKey shapeKey() const override;
    ShapePtr BuildShape(Vector3 scale) override;
    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;
};

class SphereCollider : public Collider {
    COMPONENT(SphereCollider)
public:
    ShapeField<float> radius = 0.5f;
    ShapeKey shapeKey() const override;
    ShapePtr BuildShape(Vector3 scale) override;
    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;
};

class CapsuleCollider : public Collider {
    COMPONENT(CapsuleCollider)
public:
    ShapeField<float> radius = 0.5f;
    ShapeField<float> height = 2.0f;  // end to end, the caps included
    ShapeField<int> direction = 1;    // axis: 0 x, 1 y, 2 z
    ShapeKey shapeKey() const override;
    ShapePtr BuildShape(Vector3 scale) override;
    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;
};

// A triangle mesh in the object's local space: `sharedMesh`, else the MeshFilter's mesh.
// A convex mesh collider uses the hull of its vertices and can move with a dynamic body;
// a concave one is static (or follows its transform). Edits to the mesh are picked up
// when its version changes (Mesh::MarkModified).
class MeshCollider : public Collider {
    COMPONENT(MeshCollider)
public:
    MeshCollider();
    ~MeshCollider() override;
    std::shared_ptr<Mesh> sharedMesh;
    bool convex = false;

    // Raw triangles (three indices each) as a mesh of the collider's own.
    void SetTriangles(std::vector<Vector3> vertices, std::vector<int> indices);

    void OnEnable() override;
    ShapeKey shapeKey() const override;
    ShapePtr BuildShape(Vector3 scale) override;
    bool isConcave() const override { return !convex; }
    bool keyWatched() const override { return true; }
    // "mesh": a primitive name or an OBJ resource path; "convex": bool
    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;

private:
    // What Bullet reads: a copy taken when the shape is built, so editing the mesh is safe.
    std::vector<Vector3> mVertices;
    std::vector<int> mIndices;
    std::unique_ptr<btTriangleIndexVertexArray> mMeshData;
    mutable const Mesh* mSeenMesh = nullptr;
    mutable uint64_t mSeenVersion = 0;
    mutable int mGeneration = 0;
};

}  // namespace engine
