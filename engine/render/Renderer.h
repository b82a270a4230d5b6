// Renderer: the base of everything the cameras draw in the 3D pass (mesh, line and trail
// renderers). MeshFilter holds the mesh a MeshRenderer draws.
// Data: {"type":"MeshFilter","mesh":"Cube" | "Models/Gun"}
//       {"type":"MeshRenderer","material":"Materials/Gold" | {...inline material...},"enabled":true}
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class Camera;

class Renderer : public Component {
    COMPONENT(Renderer)
public:
    Renderer();
    ~Renderer() override;
    std::shared_ptr<Material> sharedMaterial;
    // The renderer's own material: a copy of the shared one made on first use, as engines do,
    // so tinting one object leaves the others alone.
    Material* material();
    void SetMaterial(std::shared_ptr<Material> m) { sharedMaterial = std::move(m); mOwnsMaterial = false; }
    int sortingOrder = 0;  // among blended renderers of the same queue, higher draws later
    // World-space box (empty for renderers that draw nothing).
    virtual Bounds bounds() const { return {}; }
    // Draws itself for `camera` with the view already set (the render system calls it).
    virtual void Draw(const Camera& camera) {}
    // The mesh, when the renderer draws nothing but it with its material at its transform: the
    // render system then draws it in one call with others alike. Null otherwise.
    virtual const Mesh* batchMesh() const { return nullptr; }
    // The queue to draw in: the material's.
    int queue() const { return sharedMaterial ? sharedMaterial->queue() : 2000; }

    // Every enabled renderer of an active object, in the order they were enabled.
    static const std::vector<Renderer*>& Active();

    void OnEnable() override;
    void OnDisable() override;
    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;

    // Place in the list of enabled renderers, or kUnlisted (the list's own bookkeeping).
    static constexpr size_t kUnlisted = ~size_t{0};
    size_t listSlot = kUnlisted;

private:
    bool mOwnsMaterial = false;
};

class MeshFilter : public Component {
    COMPONENT(MeshFilter)
public:
    std::shared_ptr<Mesh> sharedMesh;
    // The filter's own mesh: a copy made on first use, so editing it leaves shared meshes alone.
    Mesh* mesh();
    void SetMesh(std::shared_ptr<Mesh> m) { sharedMesh = std::move(m); mOwnsMesh = false; }
    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;

private:
    bool mOwnsMesh = false;
};

class MeshRenderer : public Renderer {
    COMPONENT(MeshRenderer)
public:
    Bounds bounds() const override;
    void Draw(const Camera& camera) override;
    const Mesh* batchMesh() const override;
};

// A new object with a MeshFilter of the primitive and a MeshRenderer, as engines make them
// (physics adds its collider through its own helper).
class SceneObject;
SceneObject* CreatePrimitiveObject(PrimitiveType type, const std::string& name = "", SceneObject* parent = nullptr);

}  // namespace engine
