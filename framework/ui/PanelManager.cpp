/*
 * Supplies the steps of PanelManager that need no panel type; Create treats a null from Build as
 * failure and skips its callback.
 */
#include "framework/ui/PanelManager.h"

#include "engine/core/Scene.h"
#include "framework/QelUtils.h"

using namespace engine;

SceneObject* PanelManager::Build(const std::string& path, SceneObject* parent) {
    return QelUtils::InstantiateDump(path, parent);  // labels localised; a missing template is logged
}

void PanelManager::LoadScene(const std::string& sceneName) { SceneManager::LoadScene(sceneName, LoadSceneMode::Single); }
