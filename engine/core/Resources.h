// Resources by path as the game writes them ("UI/Prefabs/HomePanel", "Config/SkinTemplate"),
// under the assets root; the loader adds the file ending. A missing resource gives null or
// nothing and is logged once.
//   text:      <path>, <path>.txt, <path>.json or <path>.bytes
//   templates: <path>.prefab.json       scenes: Scenes/<name>.scene.json
#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class SceneObject;
class Component;

namespace Resources {
void SetRoot(const std::filesystem::path& root);
const std::filesystem::path& Root();
// The file for a resource path with one of the endings, or empty.
std::filesystem::path Locate(const std::string& path, const std::vector<std::string>& endings);
// The whole plain file into `out`, which keeps its room; false (and `out` empty) when it cannot
// be read. `why` then says why: a folder in its place, an open or read error; it is left empty
// when no file is there.
bool ReadFile(const std::filesystem::path& file, std::string& out, std::string* why = nullptr);

std::optional<std::string> LoadText(const std::string& path);
// The same into `text`, which keeps its room from one call to the next; false when missing.
bool LoadTextInto(const std::string& path, std::string& text);
// Parsed JSON (cached); null when missing or malformed.
std::shared_ptr<const nlohmann::json> LoadJson(const std::string& path);
// A template's document (cached).
std::shared_ptr<const nlohmann::json> LoadTemplate(const std::string& path);
bool TemplateExists(const std::string& path);
// A fresh copy of the template; null when it is missing or malformed.
SceneObject* Instantiate(const std::string& path, SceneObject* parent = nullptr, bool worldPositionStays = false);
// Forgets cached documents that no live object was built from.
void UnloadUnusedAssets();
void ClearCache();
}  // namespace Resources

// Whether `kept` (a document something was read from) is still `document`, alive: what was read
// by an entry's place in it then stands for the same entry.
inline bool SameLiveDocument(const std::weak_ptr<const nlohmann::json>& kept,
                             const std::shared_ptr<const nlohmann::json>& document) {
    return document && !kept.expired() && !kept.owner_before(document) && !document.owner_before(kept);
}

// Hands component fields their references while a template is built: paths are relative to
// the template's root ("" is the root, "Canvas/btn_close" a descendant by child names).
class TemplateContext {
public:
    TemplateContext(std::string origin, SceneObject* root) : mOrigin(std::move(origin)), mRoot(root) {}
    const std::string& origin() const { return mOrigin; }
    SceneObject* root() const { return mRoot; }
    // Calls `assign` with the object at `path` once the hierarchy is complete
    // (null, with a log line, when there is none). A null or non-string path is ignored.
    void Resolve(const nlohmann::json& path, std::function<void(SceneObject*)> assign);
    void ResolveNow();
    void Warn(const std::string& what) const;
    // In a scene file, paths start with a root's name ("Canvas/TopParent").
    void SetScene(class Scene* scene) { mScene = scene; }
    void SetRoot(SceneObject* root) { mRoot = root; }
    // The shared document of the node whose components are being read, from the node's second
    // build on (null at its first and for nodes outside one): while the document lives, a node's
    // place names the same node, so what a component read from it can be kept by that place.
    const std::shared_ptr<const nlohmann::json>& document() const { return mDocument; }
    void SetDocument(std::shared_ptr<const nlohmann::json> document) { mDocument = std::move(document); }

private:
    std::string mOrigin;
    SceneObject* mRoot;
    class Scene* mScene = nullptr;
    std::shared_ptr<const nlohmann::json> mDocument;
    std::vector<std::pair<std::string, std::function<void(SceneObject*)>>> mPending;
};

// Component types by name, for templates and scenes.
namespace ComponentRegistry {
using Factory = std::function<std::unique_ptr<Component>()>;
bool Register(const std::string& name, Factory factory);
std::unique_ptr<Component> Create(const std::string& name);
bool Has(const std::string& name);
}  // namespace ComponentRegistry

// Builds an object tree from a template node (name, active, layer, tag, transform,
// components, children) without running any lifecycle call; the caller attaches it. With
// `keep`, only the components whose type name it accepts are made; without `withChildren`, none
// of the children the node lists.
using KeepComponent = bool (*)(std::string_view type);
std::unique_ptr<SceneObject> BuildFromNode(const nlohmann::json& node, const std::string& origin,
                                           std::shared_ptr<const nlohmann::json> doc, TemplateContext* ctx = nullptr,
                                           KeepComponent keep = nullptr, bool withChildren = true);
// Attaches a built tree under parent (or as a root of the active scene) and wakes it.
SceneObject* AttachBuilt(std::unique_ptr<SceneObject> built, SceneObject* parent, bool worldPositionStays);

}  // namespace engine

// REGISTER_COMPONENT(ClassName) at namespace scope in the component's .cpp file.
#define REGISTER_COMPONENT(T)                                                                   \
    static const bool T##_component_registered =                                                \
        ::engine::ComponentRegistry::Register(#T, [] { return std::unique_ptr<::engine::Component>(new T()); })
