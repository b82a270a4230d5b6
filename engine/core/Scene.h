// Scenes: named sets of root objects, loaded from assets/Scenes/<name>.scene.json.
// Loads asked for inside a frame's calls happen at the next safe point of the same frame
// (right after the call that asked), so a wake step may start a scene switch.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

class SceneObject;

class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    const std::string& name() const { return mName; }
    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return mRoots; }
    int rootCount() const { return static_cast<int>(mRoots.size()); }
    bool isLoaded() const { return mLoaded; }
    // The first root (or its descendant, by path) with this name; inactive included.
    SceneObject* FindRoot(std::string_view nameOrPath) const;

    // Engine bookkeeping.
    void AddRoot(std::unique_ptr<SceneObject> root, int index = -1);
    std::unique_ptr<SceneObject> RemoveRoot(SceneObject* root);
    void SetLoaded(bool loaded) { mLoaded = loaded; }

private:
    std::string mName;
    std::vector<std::unique_ptr<SceneObject>> mRoots;
    bool mLoaded = false;
};

enum class LoadSceneMode { Single, Additive };

class SceneManager {
public:
    // Loads at once when called outside the frame's calls, else at the next safe point.
    static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // Loads at the start of the next frame; the operation is done once the scene is in.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    static void UnloadScene(const std::string& name);
    static bool SceneExists(const std::string& name);

    // The scene that new objects go into: the last one loaded as the only scene.
    static Scene* GetActiveScene();
    static Scene* GetSceneByName(std::string_view name);
    // Loaded scenes in load order, the run-long scene last.
    static const std::vector<Scene*>& LoadedScenes();
    static Scene* RunLongScene();
    static int sceneCount();
    // The scene the assets name as the first one (Game.json "firstScene").
    static std::string FirstSceneName();
};

}  // namespace engine
