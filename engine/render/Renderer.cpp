#include "engine/render/Renderer.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Graphics.h"
#include "engine/render/MeshEntry.h"

namespace engine {

REGISTER_COMPONENT(MeshFilter);
REGISTER_COMPONENT(MeshRenderer);

namespace {
// Enabled renderers in the order they were enabled. One going leaves a hole, so taking it out
// costs nothing however long the list; the holes are closed up, in order, before the list is
// read, whenever they make half of it and before it would grow.
struct RendererList {
    std::vector<Renderer*> list;
    size_t holes = 0;

    void Compact() {
        size_t n = 0;
        for (Renderer* r : list)
            if (r) {
                r->listSlot = n;
                list[n++] = r;
            }
        list.resize(n);
        holes = 0;
    }
};
RendererList& Registry() {
    static RendererList r;
    return r;
}
void Unregister(Renderer* r) {
    if (r->listSlot == Renderer::kUnlisted) return;
    RendererList& reg = Registry();
    reg.list[r->listSlot] = nullptr;
    r->listSlot = Renderer::kUnlisted;
    ++reg.holes;
}
}  // namespace

Renderer::Renderer() : sharedMaterial(Material::Default()) {}
Renderer::~Renderer() { Unregister(this); }

const std::vector<Renderer*>& Renderer::Active() {
    RendererList& reg = Registry();
    if (reg.holes) reg.Compact();
    return reg.list;
}

void Renderer::OnEnable() {
    Unregister(this);
    RendererList& reg = Registry();
    // Holes are closed up before the list would grow, so its room stays what the scene needs.
    if (reg.holes && (reg.holes > reg.list.size() / 2 || reg.list.size() == reg.list.capacity())) reg.Compact();
    listSlot = reg.list.size();
    reg.list.push_back(this);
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
    // One pass over the entry's few members instead of a look-up for each field.
    const nlohmann::json *material = nullptr, *enabled = nullptr, *order = nullptr;
    if (j.is_object())
        for (const auto& [key, value] : j.get_ref<const nlohmann::json::object_t&>()) {
            if (key == "material") material = &value;
            else if (key == "enabled") enabled = &value;
            else if (key == "sortingOrder") order = &value;
        }
    if (material) SetMaterial(Material::FromField(*material, ctx.origin(), ctx.document()));
    if (enabled && enabled->is_boolean()) SetEnabled(enabled->get<bool>());
    if (order) sortingOrder = order->get<int>();
}

Mesh* MeshFilter::mesh() {
    if (!mOwnsMesh) {
        sharedMesh = sharedMesh ? std::make_shared<Mesh>(*sharedMesh) : std::make_shared<Mesh>();
        sharedMesh->gpu.reset();
        sharedMesh->lighter.clear();  // they would not show the edits
        mOwnsMesh = true;
    }
    return sharedMesh.get();
}

void MeshFilter::Deserialize(const nlohmann::json& j, TemplateContext& ctx) {
    auto it = j.find("mesh");
    if (it == j.end()) return;
    if (it->is_string()) SetMesh(LoadMeshForEntry(*it, ctx.document()));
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

const Mesh* MeshRenderer::batchMesh() const {
    auto* filter = GetComponent<MeshFilter>();
    return filter && sharedMaterial ? filter->sharedMesh.get() : nullptr;
}

SceneObject* CreatePrimitiveObject(PrimitiveType type, const std::string& name, SceneObject* parent) {
    auto mesh = Mesh::Primitive(type);
    SceneObject* o = SceneObject::Create(name.empty() ? mesh->name : name, parent);
    o->AddComponent<MeshFilter>()->SetMesh(mesh);
    o->AddComponent<MeshRenderer>();
    return o;
}

}  // namespace engine
