/*
 * Keeps a scene's root objects in an ordered list that owns them, and answers static questions
 * about the scenes the engine holds. Roots come in and go out as unique_ptr, and the object's
 * scene pointer is set or cleared in the same step, so list and object agree. The manager stores
 * nothing itself: loads, unloads and scene lists go through Engine::Instance(), asset lookups
 * through Resources.
 */
#include "engine/core/Scene.h"

#include <iterator>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"

namespace engine {

Scene::Scene(std::string name) : mName(std::move(name)) {}
Scene::~Scene() = default;

SceneObject* Scene::FindRoot(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& r : mRoots) {
        if (r->name != first) continue;
        if (slash == std::string_view::npos) return r.get();
        // Roots may share a name: for "A/B", when the first A has no child B, the search goes on
        // to the next A.
        if (SceneObject* f = r->FindChild(path.substr(slash + 1))) return f;
    }
    return nullptr;
}

void Scene::AddRoot(std::unique_ptr<SceneObject> root, int index) {
    root->SetSceneRoot(this);
    if (index < 0 || index >= rootCount()) mRoots.push_back(std::move(root));
    else mRoots.insert(mRoots.begin() + index, std::move(root));
}

// From the back: a scene is taken down last root first, so each removal is found at once.
std::unique_ptr<SceneObject> Scene::RemoveRoot(SceneObject* root) {
    for (auto it = mRoots.rbegin(); it != mRoots.rend(); ++it)
        if (it->get() == root) {
            auto out = std::move(*it);
            // base() of a reverse iterator lies one place past its element: with three roots and
            // it at the last, it.base() is end() and std::next(it).base() is index 2, the one to
            // erase.
            mRoots.erase(std::next(it).base());
            out->SetSceneRoot(nullptr);
            return out;
        }
    return nullptr;
}

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    Engine::Instance().RequestSceneLoad(name, mode, nullptr, false);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    Engine::Instance().RequestSceneLoad(name, mode, op, true);
    return op;
}

void SceneManager::UnloadScene(const std::string& name) {
    Scene* s = GetSceneByName(name);
    // The run-long scene is refused with the same warning as an unknown name.
    if (!s || s == RunLongScene()) {
        Log::Warning(Str("UnloadScene: no loaded scene '", name, "'"));
        return;
    }
    Engine::Instance().UnloadSceneNow(s);
}

bool SceneManager::SceneExists(const std::string& name) {
    return !Resources::Locate("Scenes/" + name + ".scene", {".json"}).empty();
}

Scene* SceneManager::GetActiveScene() { return Engine::Instance().activeScene(); }

Scene* SceneManager::GetSceneByName(std::string_view name) {
    for (Scene* s : LoadedScenes())
        if (s->name() == name) return s;
    return nullptr;
}

const std::vector<Scene*>& SceneManager::LoadedScenes() { return Engine::Instance().loadedScenes(); }
Scene* SceneManager::RunLongScene() { return Engine::Instance().runLongScene(); }
int SceneManager::sceneCount() { return static_cast<int>(Engine::Instance().scenes().size()); }

std::string SceneManager::FirstSceneName() {
    auto doc = Resources::LoadJson("Game");
    if (doc && doc->is_object()) {
        auto it = doc->find("firstScene");
        // A missing file, a document that is no object and a value that is no string all end in
        // the default below.
        if (it != doc->end() && it->is_string()) return it->get<std::string>();
    }
    Log::Warning("Game.json names no \"firstScene\"; starting with \"StartScene\"");
    return "StartScene";
}

}  // namespace engine
