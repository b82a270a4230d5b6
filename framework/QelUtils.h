// QelUtils: finding objects and components by name, building objects from templates (with
// their "@dddd" labels localised), the system language, shipped files and the player's switches.
//   auto* btn = QelUtils::FindComponent<Button>(&gameObject(), "btn_close");
//   SceneObject* panel = QelUtils::InstantiateDump("UI/Prefabs/HomePanel", canvas);
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Texture.h"

namespace engine {
class Camera;
class Canvas;
}

namespace QelUtils {
using engine::Quaternion;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

// The first direct child named name.
SceneObject* FindGameObjectByName(const SceneObject* parent, std::string_view name);
// Direct children first, then below each child in child order.
SceneObject* FindGameObjectByNameInAllChildren(const SceneObject* parent, std::string_view name);
template <typename T>
T* FindComponent(const SceneObject* parent, std::string_view name) {
    SceneObject* found = FindGameObjectByNameInAllChildren(parent, name);
    return found ? found->GetComponent<T>() : nullptr;
}
// The active object named parent in the loaded scenes, then the search below it.
SceneObject* FindGameObject(const std::string& parent, std::string_view name);
SceneObject* FindGameObject(const SceneObject* parent, std::string_view name);

// Null, with an error logged, when the path holds no template.
SceneObject* Instantiate(const std::string& path, SceneObject* parent = nullptr);
SceneObject* Instantiate(const std::string& path, SceneObject* parent, Vector3 localPos, Quaternion localRotation,
                         Vector3 localScale);
// Instantiates under parent and sets every label named "@..." (inactive ones too) from the
// string table; a key the table lacks shows the key itself and is logged.
SceneObject* InstantiateDump(const std::string& path, SceneObject* parent);
void LocalizeLabels(SceneObject* root);
SceneObject* AddChild(SceneObject* child, SceneObject* parent);
SceneObject* AddChild(SceneObject* child, SceneObject* parent, Vector3 localPos, Quaternion localRotation,
                      Vector3 localScale);
SceneObject* CreateGameObject(const std::string& name, SceneObject* parent);
SceneObject* CreateGameObject(const std::string& name, SceneObject* parent, Vector3 localPos, Quaternion localRotation,
                              Vector3 localScale);

// The system language in lower case ("english", "chinese", "chinesetraditional"); always
// "chinese" inside the editor.
std::string GetLanguage();
// The text of assets/StreamingAssets/<path>; none when it cannot be read or is empty.
std::optional<std::string> ReadStreamingAssets(const std::string& path);

std::vector<Vector2> V3sToV2s(const std::vector<Vector3>& points);
std::vector<Vector3> V2sToV3s(const std::vector<Vector2>& points);

// The safe area as fractions of the screen, y measured upward from the bottom edge.
float safeAreaLeft();
float safeAreaTop();
float safeAreaRight();
float safeAreaBottom();

// Renders the camera into a w x h target and returns the picture.
std::shared_ptr<engine::Texture2D> Snapshoot(engine::Camera& camera, int w, int h);
// Renders at the size of the UI root "Canvas", takes the centred w x h rectangle and, when
// targetW and targetH are both non-zero, scales it to that size.
std::shared_ptr<engine::Texture2D> Snapshoot(engine::Camera& camera, int w, int h, int targetW, int targetH);
// Bilinear resample of source to the target size.
std::shared_ptr<engine::Texture2D> ScaleTexture(const engine::Texture2D& source, int targetWidth, int targetHeight);
// The canvas of the top-level object "Canvas".
engine::Canvas* RootCanvas();

// Music and sound-effect switches: true when muted; setting either, with any value, flips it.
bool IsOpenMusicEffect();
void SetIsOpenMusicEffect(bool any);
bool IsOpenSoundEffect();
void SetIsOpenSoundEffect(bool any);
// Vibration switch, stored as "is_vibrate_on" (1 on, default 1); setting it saves the store.
bool IsOpenVibrateEffect();
void SetIsOpenVibrateEffect(bool on);
}  // namespace QelUtils
