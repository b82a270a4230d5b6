/*
 * Turns collider fields into Bullet shapes and reports each collider's switching on, switching off
 * and destruction to PhysicsWorld, which keeps the bookkeeping in WorldState. shapeKey packs the
 * fields a shape depends on into eight floats, with unused places zero, so an edit shows as a
 * changed key. BuildShape then makes the shape with the object's scale worked in, but without the
 * center, and returns null for a degenerate one. A field that affects the shape has to appear in
 * both. Mesh colliders also own the triangle data that their concave shape reads, so that data
 * must outlive the shape.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

REGISTER_COMPONENT(BoxCollider);
REGISTER_COMPONENT(SphereCollider);
REGISTER_COMPONENT(CapsuleCollider);
REGISTER_COMPONENT(MeshCollider);

namespace {
// Sizes below this are treated as zero: the collider is left out of the world.
constexpr float kTiny = 1e-6f;

Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float MaxOf(Vector3 v) { return std::max({v.x, v.y, v.z}); }
}  // namespace

void ShapeDeleter::operator()(btCollisionShape* shape) const { delete shape; }

// ---- Collider -----------------------------------------------------------------------------

Collider::~Collider() { PhysicsWorld::Get().ForgetCollider(this); }

// A registered collider answers from its world record; otherwise the parents are searched on each
// call, so a switched-off collider can still name its body.
Rigidbody* Collider::attachedRigidbody() const {
    return mWorld.registered && mWorld.record ? mWorld.record->owner : FindBodyAbove(gameObject());
}

// Registration alone is not enough: a degenerate collider can be registered yet have no shape.
bool Collider::inWorld() const {
    return mWorld.registered && mWorld.record && mWorld.shape && mWorld.record->hasShape;
}

void Collider::ReadyToJoin() { PhysicsWorld::Get().ReadyToJoin(this); }
void Collider::KeepRoomToJoin() { PhysicsWorld::Get().KeepRoomToJoin(); }

void Collider::OnEnable() { PhysicsWorld::Get().AddCollider(this); }
void Collider::OnDisable() { PhysicsWorld::Get().RemoveCollider(this); }

void Collider::Deserialize(const nlohmann::json& j, TemplateContext&) {
    physics_json::Read(j, "center", center);
    physics_json::Read(j, "isTrigger", isTrigger);
    // Starts as true so that templates without the key leave the enabled state alone; only an
    // explicit false changes it.
    bool on = true;
    physics_json::Read(j, "enabled", on);  // templates may ship a collider switched off
    if (!on) SetEnabled(false);
}

// ---- BoxCollider --------------------------------------------------------------------------

Collider::ShapeKey BoxCollider::shapeKey() const {
    // The copies turn each ShapeField into a plain Vector3, whose components can then be read.
    const Vector3 c = center, s = size;
    return {c.x, c.y, c.z, s.x, s.y, s.z, 0, 0};
}

ShapePtr BoxCollider::BuildShape(Vector3 scale) {
    // Abs lets a mirrored object keep a valid box: size (2, 1, 4) under scale (1, -3, 1) gives
    // half extents (1, 1.5, 2).
    Vector3 half = Abs(Vector3::Scale(size, scale)) * 0.5f;
    // Only a box that is tiny on all three axes is dropped. Size (10, 0, 10) passes and becomes
    // half extents (5, 0.0001, 5) below.
    if (MaxOf(half) < kTiny) return nullptr;
    // A flat box (a floor of no thickness) keeps a sliver of depth.
    half = {std::max(half.x, 1e-4f), std::max(half.y, 1e-4f), std::max(half.z, 1e-4f)};
    return ShapePtr(new btBoxShape(ToBt(half)));
}

void BoxCollider::Deserialize(const nlohmann::json& j, TemplateContext& ctx) {
    Collider::Deserialize(j, ctx);
    physics_json::Read(j, "size", size);
}

// ---- SphereCollider -----------------------------------------------------------------------

Collider::ShapeKey SphereCollider::shapeKey() const {
    const Vector3 c = center;
    return {c.x, c.y, c.z, radius, 0, 0, 0, 0};
}

ShapePtr SphereCollider::BuildShape(Vector3 scale) {
    // A sphere cannot be stretched, so the largest axis scale wins: radius 0.5 under scale (1, 3,
    // 2) becomes 1.5.
    float r = std::fabs(radius) * MaxOf(Abs(scale));
    if (r < kTiny) return nullptr;
    return ShapePtr(new btSphereShape(r));
}

void SphereCollider::Deserialize(const nlohmann::json& j, TemplateContext& ctx) {
    Collider::Deserialize(j, ctx);
    physics_json::Read(j, "radius", radius);
}

// ---- CapsuleCollider ----------------------------------------------------------------------

Collider::ShapeKey CapsuleCollider::shapeKey() const {
    const Vector3 c = center;
    return {c.x, c.y, c.z, radius, height, static_cast<float>(direction), 0, 0};
}

ShapePtr CapsuleCollider::BuildShape(Vector3 scale) {
    Vector3 s = Abs(scale);
    // Directions outside 0 to 2 fall to the nearest axis, while the key keeps the raw value.
    int axis = std::clamp(direction.get(), 0, 2);
    float along = axis == 0 ? s.x : axis == 1 ? s.y : s.z;
    // The caps stay round, so the larger of the two scales across the axis sets the radius.
    float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    float r = std::fabs(radius) * across;
    if (r < kTiny) return nullptr;
    // Bullet wants the length between the cap centers, not end to end. Height 2 with radius 0.5
    // gives 1; height 0.6 would give -0.4, so it is held at 0 and the capsule becomes a sphere.
    float cylinder = std::max(0.0f, std::fabs(height) * along - 2.0f * r);
    if (axis == 0) return ShapePtr(new btCapsuleShapeX(r, cylinder));
    if (axis == 2) return ShapePtr(new btCapsuleShapeZ(r, cylinder));
    return ShapePtr(new btCapsuleShape(r, cylinder));
}

void CapsuleCollider::Deserialize(const nlohmann::json& j, TemplateContext& ctx) {
    Collider::Deserialize(j, ctx);
    physics_json::Read(j, "radius", radius);
    physics_json::Read(j, "height", height);
    physics_json::Read(j, "direction", direction);
}

// ---- MeshCollider -------------------------------------------------------------------------

MeshCollider::MeshCollider() = default;
// Collider's destructor makes the same call, but by then the members of this class are already
// destroyed.
MeshCollider::~MeshCollider() {
    // The shape points into the copied triangles: let it go first.
    PhysicsWorld::Get().ForgetCollider(this);
}

void MeshCollider::SetTriangles(std::vector<Vector3> vertices, std::vector<int> indices) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "MeshCollider triangles";
    mesh->vertices = std::move(vertices);
    mesh->triangles.reserve(indices.size());
    // A negative index turns into a huge unsigned one, which BuildShape drops as out of range.
    for (int i : indices) mesh->triangles.push_back(static_cast<uint32_t>(i));
    mesh->RecalculateBounds();
    sharedMesh = std::move(mesh);
}

void MeshCollider::OnEnable() {
    // The mesh is filled in before the base class registers the collider. One already set is kept,
    // so a later change of the filter's mesh is not picked up here.
    if (!sharedMesh)
        if (auto* filter = GetComponent<MeshFilter>()) sharedMesh = filter->sharedMesh;
    Collider::OnEnable();
}

Collider::ShapeKey MeshCollider::shapeKey() const {
    const Mesh* m = sharedMesh.get();
    uint64_t v = m ? m->version() : 0;
    // A pointer and a 64-bit version do not fit a float key, so a counter stands for them: it goes
    // up whenever either differs from the last call. The first mesh seen gives 1, its next version
    // 2.
    if (m != mSeenMesh || v != mSeenVersion) {
        mSeenMesh = m;
        mSeenVersion = v;
        ++mGeneration;
    }
    const Vector3 c = center;
    return {c.x, c.y, c.z, static_cast<float>(mGeneration), convex ? 1.0f : 0.0f, 0, 0, 0};
}

ShapePtr MeshCollider::BuildShape(Vector3 scale) {
    // An earlier concave shape points into this data, so it must not be used once a rebuild has
    // begun.
    mMeshData.reset();
    mVertices.clear();
    mIndices.clear();
    if (!sharedMesh) return nullptr;
    const Mesh& mesh = *sharedMesh;
    const size_t n = mesh.vertices.size();
    size_t dropped = 0;
    // Leftover indices are ignored: seven of them make two triangles.
    for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
        uint32_t a = mesh.triangles[i], b = mesh.triangles[i + 1], c = mesh.triangles[i + 2];
        if (a >= n || b >= n || c >= n) {
            ++dropped;
            continue;
        }
        mIndices.insert(mIndices.end(), {static_cast<int>(a), static_cast<int>(b), static_cast<int>(c)});
    }
    if (dropped)
        Log::Warning(Str("MeshCollider on '", gameObject().name, "': mesh '", mesh.name, "' has ", dropped,
                         " triangle(s) with indices out of range; they are left out"));
    // Past this point at least one index was in range, so mVertices[0] below exists.
    if (mIndices.empty()) return nullptr;
    mVertices = mesh.vertices;
    Vector3 lo = Vector3::Scale(mVertices[0], scale), hi = lo;
    for (Vector3 v : mVertices) {
        v = Vector3::Scale(v, scale);
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    Vector3 extent = hi - lo;
    // A point or a line: no surface to hit.
    int flat = (extent.x < kTiny) + (extent.y < kTiny) + (extent.z < kTiny);
    // One flat axis is fine: a level 10 by 10 quad counts 1 and is kept.
    if (flat >= 2) return nullptr;
    if (convex) {
        ShapePtr hull(new btConvexHullShape());
        auto* points = static_cast<btConvexHullShape*>(hull.get());
        // Only vertices used by kept triangles enter the hull. Passing false puts off the bounds
        // update until all points are in, hence the recalcLocalAabb call after the loop.
        for (int i : mIndices) points->addPoint(ToBt(Vector3::Scale(mVertices[static_cast<size_t>(i)], scale)), false);
        points->recalcLocalAabb();
        return hull;
    }
    // Bullet keeps pointers into both vectors rather than copies, so they must not be resized
    // while the shape lives. The cast needs Vector3 to begin with three btScalar values.
    mMeshData = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(mIndices.size() / 3), mIndices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(mVertices.size()), reinterpret_cast<btScalar*>(mVertices.data()),
        static_cast<int>(sizeof(Vector3)));
    // The vertices were copied unscaled. The scale must be set before the shape is made, because
    // its search tree is built from scaled triangles.
    mMeshData->setScaling(ToBt(scale));
    return ShapePtr(new btBvhTriangleMeshShape(mMeshData.get(), true));
}

void MeshCollider::Deserialize(const nlohmann::json& j, TemplateContext& ctx) {
    Collider::Deserialize(j, ctx);
    physics_json::Read(j, "convex", convex);
    // Without a mesh string, sharedMesh stays as it is and OnEnable may take the MeshFilter's.
    if (auto it = j.find("mesh"); it != j.end() && it->is_string()) sharedMesh = Mesh::Load(it->get<std::string>());
}

}  // namespace engine
