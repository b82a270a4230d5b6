#include "editor/EditModelLook.h"

#include <algorithm>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/Graphics.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace {

// The pieces that draw alike (one material but for its colour, one layer) as one mesh.
struct Group {
    std::string name;
    int layer = 0;
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
};

// What copies of one template are built from: its root alone and a mesh for each group of its
// pieces, or (no root) the whole template, for a model whose pieces do more than draw a mesh.
struct Look {
    std::shared_ptr<const nlohmann::json> doc;   // the template it was made from
    std::shared_ptr<const nlohmann::json> root;  // the root node without its children
    std::vector<Group> groups;
};

struct Piece {
    const Mesh* mesh;
    const Material* material;
    Matrix4x4 model;  // from the piece to the model's root
    int layer;
};

// Whether two pieces can share a draw: the same material but for its colour (which goes in the
// mesh), so what the render system batches by and the emission it gives each copy.
bool DrawAlike(const Material& a, const Material& b) {
    return a.mainTexture == b.mainTexture && a.mainTextureScale == b.mainTextureScale &&
           a.mainTextureOffset == b.mainTextureOffset && a.blend == b.blend && a.lit == b.lit &&
           a.smoothness == b.smoothness && a.queue() == b.queue() && a.emission == b.emission;
}

// The pieces below `node` (whose pose from the root is `above`), or false when one of them does
// more than draw an opaque mesh.
bool CollectPieces(const SceneObject& node, const Matrix4x4& above, std::vector<Piece>& out) {
    for (const auto& child : node.children()) {
        const SceneObject& c = *child;
        if (!c.activeSelf()) return false;
        const Transform& t = c.transform();
        const Matrix4x4 model = above * Matrix4x4::TRS(t.localPosition(), t.localRotation(), t.localScale());
        const MeshFilter* filter = nullptr;
        const MeshRenderer* renderer = nullptr;
        for (const auto& comp : c.components()) {
            const Component& one = *comp;
            if (typeid(one) == typeid(MeshFilter)) filter = static_cast<const MeshFilter*>(&one);
            else if (typeid(one) == typeid(MeshRenderer)) renderer = static_cast<const MeshRenderer*>(&one);
            else return false;
        }
        if (filter || renderer) {
            if (!filter || !renderer || !renderer->enabled() || !filter->sharedMesh || !renderer->sharedMaterial) return false;
            const Mesh& mesh = *filter->sharedMesh;
            const Material& material = *renderer->sharedMaterial;
            // A round piece is drawn lighter when small, which a mesh of many pieces is not.
            if (mesh.isPlaceholder || !mesh.lighter.empty() || material.isPlaceholder || material.transparent() ||
                Graphics::Mirrors(model) || !mesh.Validate())
                return false;
            out.push_back({&mesh, &material, model, c.layer()});
        }
        if (!CollectPieces(c, model, out)) return false;
    }
    return true;
}

// The pieces as one mesh: each piece's vertices where it stands, in its material's colour.
std::shared_ptr<Mesh> Merge(const std::vector<Piece>& pieces, const std::string& name) {
    auto merged = std::make_shared<Mesh>();
    merged->name = name;
    size_t vertices = 0, indices = 0;
    for (const Piece& p : pieces) vertices += p.mesh->vertices.size(), indices += p.mesh->triangles.size();
    merged->vertices.reserve(vertices);
    merged->normals.reserve(vertices);
    merged->uv.reserve(vertices);
    merged->colors.reserve(vertices);
    merged->triangles.reserve(indices);
    for (const Piece& p : pieces) {
        const Mesh& m = *p.mesh;
        const Matrix4x4 normals = p.model.inverse().transpose();
        const auto first = static_cast<uint32_t>(merged->vertices.size());
        for (size_t i = 0; i < m.vertices.size(); ++i) {
            merged->vertices.push_back(p.model.MultiplyPoint3x4(m.vertices[i]));
            merged->normals.push_back(normals.MultiplyVector(i < m.normals.size() ? m.normals[i] : Vector3::up()).normalized());
            merged->uv.push_back(i < m.uv.size() ? m.uv[i] : Vector2{});
            merged->colors.push_back((i < m.colors.size() ? m.colors[i] : Color::white()) * p.material->color);
        }
        for (uint32_t index : m.triangles) merged->triangles.push_back(first + index);
    }
    merged->RecalculateBounds();
    return merged;
}

std::shared_ptr<const Look> MakeLook(const std::shared_ptr<const nlohmann::json>& doc, const std::string& origin,
                                     KeepComponent keep) {
    auto look = std::make_shared<Look>();
    look->doc = doc;
    if (!doc->is_object() || doc->contains("template")) return look;
    if (const auto children = doc->find("children"); children == doc->end() || !children->is_array()) return look;
    const std::unique_ptr<SceneObject> whole = BuildFromNode(*doc, origin, doc, nullptr, keep);
    if (!whole) return look;
    for (const auto& comp : whole->components()) {
        const Component& one = *comp;
        if (typeid(one) == typeid(MeshFilter) || typeid(one) == typeid(MeshRenderer)) return look;
    }
    std::vector<Piece> pieces;
    if (!CollectPieces(*whole, Matrix4x4::identity(), pieces) || pieces.empty()) return look;
    std::vector<std::vector<Piece>> alike;
    for (const Piece& p : pieces) {
        auto same = std::find_if(alike.begin(), alike.end(), [&](const std::vector<Piece>& g) {
            return g.front().layer == p.layer && DrawAlike(*g.front().material, *p.material);
        });
        if (same == alike.end()) alike.emplace_back(1, p);
        else same->push_back(p);
    }
    for (const std::vector<Piece>& g : alike) {
        Group group;
        group.name = whole->name + "_pieces" + (look->groups.empty() ? "" : std::to_string(look->groups.size()));
        group.layer = g.front().layer;
        group.mesh = Merge(g, group.name);
        group.material = g.front().material->Clone();
        group.material->color = Color::white();  // each piece's colour is in the mesh
        look->groups.push_back(std::move(group));
    }
    auto root = std::make_shared<nlohmann::json>(*doc);
    root->erase("children");
    look->root = std::move(root);
    return look;
}

// Kept while a model made from it lives (its mesh and material hold it), so no mesh outlives the
// editor; a template that builds whole is kept for good (it holds nothing of the renderer's).
std::shared_ptr<const Look> LookFor(const std::shared_ptr<const nlohmann::json>& doc, const std::string& path,
                                    const std::string& origin, KeepComponent keep) {
    struct Kept {
        std::weak_ptr<const Look> shared;
        std::shared_ptr<const Look> whole;
    };
    static std::unordered_map<std::string, Kept> looks;
    Kept& kept = looks[path];
    std::shared_ptr<const Look> look = kept.whole ? kept.whole : kept.shared.lock();
    if (look && look->doc == doc) return look;  // a template read again may differ
    look = MakeLook(doc, origin, keep);
    kept.whole = look->root ? nullptr : look;
    kept.shared = look;
    return look;
}

}  // namespace

namespace EditModelLook {

SceneObject* Make(const std::string& path, SceneObject* parent, KeepComponent keep) {
    auto doc = Resources::LoadTemplate(path);
    if (!doc) return nullptr;
    const std::string origin = path + ".prefab.json";
    const std::shared_ptr<const Look> look = LookFor(doc, path, origin, keep);
    if (!look->root) return AttachBuilt(BuildFromNode(*doc, origin, doc, nullptr, keep), parent, false);
    std::unique_ptr<SceneObject> model = BuildFromNode(*look->root, origin, look->root, nullptr, keep);
    if (!model) return nullptr;
    for (const Group& group : look->groups) {
        auto pieces = std::make_unique<SceneObject>(group.name);
        pieces->SetConstructing(true);  // nothing wakes before the model is in place
        pieces->SetLayer(group.layer);
        auto filter = std::make_unique<MeshFilter>();
        filter->SetMesh(std::shared_ptr<Mesh>(look, group.mesh.get()));
        pieces->AttachComponent(std::move(filter));
        auto renderer = std::make_unique<MeshRenderer>();
        renderer->SetMaterial(std::shared_ptr<Material>(look, group.material.get()));
        pieces->AttachComponent(std::move(renderer));
        pieces->SetConstructing(false);
        model->AdoptChild(std::move(pieces));
    }
    return AttachBuilt(std::move(model), parent, false);
}

}  // namespace EditModelLook
