#include "framework/QelUtils.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Screen.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/services/SystemLanguage.h"
#include "engine/ui/Text.h"
#include "framework/tables/StringTemplate.h"

using namespace engine;

namespace QelUtils {

SceneObject* FindGameObjectByName(const SceneObject* parent, std::string_view name) {
    if (!parent) return nullptr;
    for (auto& child : parent->children())
        if (child->name == name) return child.get();
    return nullptr;
}

SceneObject* FindGameObjectByNameInAllChildren(const SceneObject* parent, std::string_view name) {
    if (SceneObject* direct = FindGameObjectByName(parent, name)) return direct;
    if (!parent) return nullptr;
    for (auto& child : parent->children())
        if (SceneObject* deeper = FindGameObjectByNameInAllChildren(child.get(), name)) return deeper;
    return nullptr;
}

SceneObject* FindGameObject(const std::string& parent, std::string_view name) {
    return FindGameObject(SceneObject::Find(parent), name);
}

SceneObject* FindGameObject(const SceneObject* parent, std::string_view name) {
    return parent ? FindGameObjectByNameInAllChildren(parent, name) : nullptr;
}

SceneObject* Instantiate(const std::string& path, SceneObject* parent) {
    SceneObject* obj = Resources::Instantiate(path, parent);
    if (!obj) Log::Error(Str("QelUtils: no object template at '", path, "'"));
    return obj;
}

SceneObject* Instantiate(const std::string& path, SceneObject* parent, Vector3 localPos, Quaternion localRotation,
                         Vector3 localScale) {
    SceneObject* obj = Instantiate(path, parent);
    return obj ? AddChild(obj, parent, localPos, localRotation, localScale) : nullptr;
}

SceneObject* InstantiateDump(const std::string& path, SceneObject* parent) {
    SceneObject* obj = Instantiate(path, parent);
    if (obj) LocalizeLabels(obj);
    return obj;
}

void LocalizeLabels(SceneObject* root) {
    if (!root) return;
    for (Text* label : root->GetComponentsInChildren<Text>(true)) {
        const std::string& key = label->gameObject().name;
        if (!key.starts_with("@")) continue;
        if (StringTemplate* row = StringTemplate::Tem(key)) {
            label->SetText(row->text);
        } else {
            Log::Error(Str("QelUtils: label '", label->gameObject().Path(), "' names the missing string '", key, "'"));
            label->SetText(key);
        }
    }
}

SceneObject* AddChild(SceneObject* child, SceneObject* parent) {
    return AddChild(child, parent, Vector3::zero(), Quaternion::identity(), Vector3::one());
}

SceneObject* AddChild(SceneObject* child, SceneObject* parent, Vector3 localPos, Quaternion localRotation,
                      Vector3 localScale) {
    if (!child) return nullptr;
    child->SetParent(parent, false);
    child->transform().SetLocalPosition(localPos);
    child->transform().SetLocalRotation(localRotation);
    child->transform().SetLocalScale(localScale);
    return child;
}

SceneObject* CreateGameObject(const std::string& name, SceneObject* parent) {
    return AddChild(SceneObject::Create(name), parent);
}

SceneObject* CreateGameObject(const std::string& name, SceneObject* parent, Vector3 localPos, Quaternion localRotation,
                              Vector3 localScale) {
    return AddChild(SceneObject::Create(name), parent, localPos, localRotation, localScale);
}

std::string GetLanguage() {
    if (Application::isEditor()) return "chinese";
    std::string lang = SystemLanguage::Name();
    std::transform(lang.begin(), lang.end(), lang.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lang == "chinesesimplified") return "chinese";
    return lang;
}

std::optional<std::string> ReadStreamingAssets(const std::string& path) {
    std::ifstream in(Resources::Root() / "StreamingAssets" / path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || text.empty()) return std::nullopt;
    return text;
}

std::vector<Vector2> V3sToV2s(const std::vector<Vector3>& points) {
    std::vector<Vector2> out;
    out.reserve(points.size());
    for (const Vector3& p : points) out.push_back(Vector2(p.x, p.y));
    return out;
}

std::vector<Vector3> V2sToV3s(const std::vector<Vector2>& points) {
    std::vector<Vector3> out;
    out.reserve(points.size());
    for (const Vector2& p : points) out.push_back(Vector3(p.x, p.y, 0.0f));
    return out;
}

namespace {
Rect SafeRect() {
    Rect r = Screen::safeArea();
    if (r.width <= 0 || r.height <= 0) r = Rect(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    return r;
}
float W() { return std::max(1, Screen::width()); }
float H() { return std::max(1, Screen::height()); }
}  // namespace

float safeAreaLeft() { return SafeRect().x / W(); }
float safeAreaTop() { return SafeRect().y / H(); }
float safeAreaRight() { return 1.0f - (SafeRect().x + SafeRect().width) / W(); }
float safeAreaBottom() { return 1.0f - (SafeRect().y + SafeRect().height) / H(); }

bool IsOpenVibrateEffect() { return PlayerPrefs::GetInt("is_vibrate_on", 1) == 1; }

void SetIsOpenVibrateEffect(bool on) {
    PlayerPrefs::SetInt("is_vibrate_on", on ? 1 : 0);
    PlayerPrefs::Save();
}

}  // namespace QelUtils
