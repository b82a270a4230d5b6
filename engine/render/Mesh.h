// Mesh: triangle geometry shared by mesh filters, mesh colliders and the renderer.
// Triangles wind clockwise seen from their front (Cross(b - a, c - a) points out), as the
// game's left-handed world expects. Primitives have the usual engine sizes:
//   Cube 1 x 1 x 1; Sphere diameter 1; Cylinder and Capsule diameter 1, height 2 (y -1..1);
//   Plane 10 x 10 in XZ facing up; Quad 1 x 1 in XY facing -Z.
// Mesh::Load("Cube") gives a shared primitive; Mesh::Load("Models/Gun") reads assets/Models/Gun.obj.
// A missing or unreadable file gives a cube marked isPlaceholder (drawn magenta) and one log line.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// Axis-aligned box.
struct Bounds {
    Vector3 center, extents;
    Bounds() = default;
    Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}
    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    void SetMinMax(Vector3 lo, Vector3 hi);
    void Encapsulate(Vector3 p);
    void Encapsulate(const Bounds& b);
    bool Contains(Vector3 p) const;
    // The box around this one after an affine transform.
    Bounds Transformed(const Matrix4x4& m) const;
};

enum class PrimitiveType { Sphere, Capsule, Cylinder, Cube, Plane, Quad };

class Mesh {
public:
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<Color> colors;  // optional, one per vertex
    std::vector<uint32_t> triangles;
    bool isPlaceholder = false;

    int vertexCount() const { return static_cast<int>(vertices.size()); }
    int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
    const Bounds& bounds() const { return mBounds; }
    void RecalculateBounds();
    void RecalculateNormals();  // smooth normals from the triangles
    // Call after editing the arrays: the renderer uploads the mesh again.
    void MarkModified() { ++mVersion; }
    uint64_t version() const { return mVersion; }
    // False (with the reason) when an index is out of range or the arrays disagree in size.
    bool Validate(std::string* why = nullptr) const;

    // A fresh primitive mesh; spheres and capsules with `segments` round their axis.
    static std::shared_ptr<Mesh> CreatePrimitive(PrimitiveType type);
    static std::shared_ptr<Mesh> CreatePrimitive(PrimitiveType type, int segments);
    // The shared primitive of that type (do not edit it).
    static std::shared_ptr<Mesh> Primitive(PrimitiveType type);

    // Lighter versions of a round mesh for when it is drawn small, lightest first, each with
    // the most screen pixels one unit of the mesh may span while its outline stays within half
    // a pixel of the round shape. The shared sphere and capsule carry them; copies drop them.
    struct Lighter {
        float maxPixelsPerUnit;
        std::shared_ptr<const Mesh> mesh;
    };
    std::vector<Lighter> lighter;
    // The lightest version that looks the same with one unit spanning `pixels` on screen.
    const Mesh& ForPixelsPerUnit(float pixels) const;
    static std::optional<PrimitiveType> ParsePrimitive(std::string_view name);
    // Parses Wavefront OBJ text (v, vt, vn, f; polygons as fans; negative indices). OBJ is
    // right-handed, so x is mirrored on import. Null with `error` set when nothing usable is found.
    static std::shared_ptr<Mesh> FromObj(std::string_view text, const std::string& name, std::string* error = nullptr);
    // A primitive name, or a resource path to an .obj under the assets root (cached).
    // Never null: a missing or bad file gives the placeholder and a log line.
    static std::shared_ptr<Mesh> Load(const std::string& nameOrPath);
    static std::shared_ptr<Mesh> Placeholder(const std::string& forPath);
    static void ClearCache();

    // Renderer-owned GPU copy; released with the mesh.
    struct GpuData {
        virtual ~GpuData() = default;
    };
    mutable std::shared_ptr<GpuData> gpu;

private:
    Bounds mBounds;
    uint64_t mVersion = 1;
};

}  // namespace engine
