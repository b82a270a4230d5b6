#include "engine/render/Renderer.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Graphics.h"

namespace engine {

REGISTER_COMPONENT(MeshFilter);
REGISTER_COMPONENT(MeshRenderer);

namespace {
std::vector<Renderer*>& Registry() {
    static std::vector<Renderer*> r;
    return r;
}
void Unregister(Renderer* r) { std::erase(Registry(), r); }
}  // namespace

Renderer::Renderer() : sharedMaterial(Material::Default()) {}
Renderer::~Renderer() { Unregister(this); }

const std::vector<Renderer*>& Renderer::Active() { return Registry(); }

void Renderer::OnEnable() {
    Unregister(this);
    Registry().push_back(this);
}

void Renderer::OnDisable() { Unregister(this); }

Material* Renderer::material() {
    if (!mOwnsMaterial) {
        sharedMaterial = sharedMaterial ? sharedMaterial->Clone() : std::make_shared<Material>();
        mOwnsMaterial = true;
    }
    return sharedMaterial.get();
}

void Renderer::Deserialize(const nlohmann::json& j, TemplateContext& ctx) {
    if (auto it = j.find("material"); it != j.end()) SetMaterial(Material::FromField(*it, ctx.origin()));
    if (auto it = j.find("enabled"); it != j.end() && it->is_boolean()) SetEnabled(it->get<bool>());
    sortingOrder = j.value("sortingOrder", sortingOrder);
}

Mesh* MeshFilter::mesh() {
    if (!mOwnsMesh) {
        sharedMesh = sharedMesh ? std::make_shared<Mesh>(*sharedMesh) : std::make_shared<Mesh>();
        sharedMesh->gpu.reset();
        mOwnsMesh = true;
    }
    return sharedMesh.get();
}

void MeshFilter::Deserialize(const nlohmann::json& j, TemplateContext& ctx) {
    auto it = j.find("mesh");
    if (it == j.end()) return;
    if (it->is_string()) SetMesh(Mesh::Load(it->get<std::string>()));
    else Log::Warning(Str(ctx.origin(), ": MeshFilter 'mesh' must be a name or a path"));
}

Bounds MeshRenderer::bounds() const {
    auto* filter = GetComponent<MeshFilter>();
    if (!filter || !filter->sharedMesh) return {};
    return filter->sharedMesh->bounds().Transformed(gameObject().transform().localToWorldMatrix());
}

void MeshRenderer::Draw(const Camera&) {
    auto* filter = GetComponent<MeshFilter>();
    if (!filter || !filter->sharedMesh || !sharedMaterial) return;
    Graphics::DrawMesh(*filter->sharedMesh, gameObject().transform().localToWorldMatrix(), *sharedMaterial);
}

SceneObject* CreatePrimitiveObject(PrimitiveType type, const std::string& name, SceneObject* parent) {
    auto mesh = Mesh::Primitive(type);
    SceneObject* o = SceneObject::Create(name.empty() ? mesh->name : name, parent);
    o->AddComponent<MeshFilter>()->SetMesh(mesh);
    o->AddComponent<MeshRenderer>();
    return o;
}

}  // namespace engine
