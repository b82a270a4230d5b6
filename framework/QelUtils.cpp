/*
 * Helpers for scene objects, text labels, screen measures, camera pictures and the player's
 * switches. The build functions funnel into two places: AddChild, which parents an object and sets
 * its local pose, and LocalizeLabels, which fills labels from the string table. Both Snapshoot
 * forms share RenderAndCrop, and the larger one may pass its result on to ScaleTexture. The module
 * holds no state of its own; the switches live in SampleSound2D and PlayerPrefs.
 */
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
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/CloneRow.h"
#include "framework/SampleSound2D.h"
#include "framework/tables/StringTemplate.h"

using namespace engine;

namespace QelUtils {

SceneObject* FindGameObjectByName(const SceneObject* parent, std::string_view name) {
    // Accepting null here lets the recursive search below call this before its own null check.
    if (!parent) return nullptr;
    for (auto& child : parent->children())
        if (child->name == name) return child.get();
    return nullptr;
}

// Each level checks its direct children before going deeper, but the descent finishes one child's
// whole subtree before the next. With children A and B, a match three levels down inside A wins
// over a direct child of B, so names should be unique below the parent when the choice matters.
SceneObject* FindGameObjectByNameInAllChildren(const SceneObject* parent, std::string_view name) {
    if (SceneObject* direct = FindGameObjectByName(parent, name)) return direct;
    if (!parent) return nullptr;
    for (auto& child : parent->children())
        if (SceneObject* deeper = FindGameObjectByNameInAllChildren(child.get(), name)) return deeper;
    return nullptr;
}

SceneObject* FindGameObject(const std::string& parent, std::string_view name) {
    // A parent that is not found arrives in the other overload as null and gives null.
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
    // AddChild overwrites the pose the template gave its root; the overload without a pose leaves
    // that pose alone.
    return obj ? AddChild(obj, parent, localPos, localRotation, localScale) : nullptr;
}

SceneObject* InstantiateDump(const std::string& path, SceneObject* parent) {
    SceneObject* obj = Instantiate(path, parent);
    if (obj) LocalizeLabels(obj);
    return obj;
}

// The object's name is the key and the name is not changed here, so running this again over the
// same tree is harmless and picks up the table's current text. A label whose name lacks the
// leading "@" keeps its text.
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

SceneObject* CloneRow(SceneObject& model, SceneObject* parent) {
    SceneObject* row = model.Clone(parent);
    // Labels named "@..." get the table's text again, so whatever the model's own label showed at
    // the time does not carry into the row.
    LocalizeLabels(row);
    return row;
}

SceneObject* AddChild(SceneObject* child, SceneObject* parent) {
    return AddChild(child, parent, Vector3::zero(), Quaternion::identity(), Vector3::one());
}

SceneObject* AddChild(SceneObject* child, SceneObject* parent, Vector3 localPos, Quaternion localRotation,
                      Vector3 localScale) {
    if (!child) return nullptr;
    // The pose is set after parenting because local values are relative to the parent. With false
    // the object's world pose is not preserved, which would be pointless as all three local values
    // are replaced next.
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
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold. "ChineseSimplified" becomes "chinesesimplified" and then "chinese";
    // other names are just lowered.
    std::transform(lang.begin(), lang.end(), lang.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lang == "chinesesimplified") return "chinese";
    return lang;
}

std::optional<std::string> ReadStreamingAssets(const std::string& path) {
    // Binary mode keeps the bytes as shipped, with no line-ending conversion on any platform.
    std::ifstream in(Resources::Root() / "StreamingAssets" / path, std::ios::binary);
    if (!in) return std::nullopt;
    // The extra parentheses around the first iterator stop the line from being parsed as a
    // function declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // bad() reports a read that broke off midway, so a partial text is not returned as if it were
    // whole.
    if (in.bad() || text.empty()) return std::nullopt;
    return text;
}

// Drops z, so a trip through V2sToV3s and back to three dimensions returns every z as 0.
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
    // An empty safe area counts as unknown and the whole screen is used, which makes all four
    // margins 0.
    if (r.width <= 0 || r.height <= 0) r = Rect(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    return r;
}
// At least 1, so the margin fractions never divide by zero while the screen has no size.
float W() { return std::max(1, Screen::width()); }
float H() { return std::max(1, Screen::height()); }
}  // namespace

// Margins are fractions of the full screen. On a screen 2000 wide with a safe area at x 100 and
// width 1800, the left margin is 100 / 2000 = 0.05 and the right one is 1 - 1900 / 2000 = 0.05.
float safeAreaLeft() { return SafeRect().x / W(); }
float safeAreaTop() { return SafeRect().y / H(); }
float safeAreaRight() { return 1.0f - (SafeRect().x + SafeRect().width) / W(); }
float safeAreaBottom() { return 1.0f - (SafeRect().y + SafeRect().height) / H(); }

namespace {
// Renders into a size.x x size.y target and copies the rectangle at `corner` of w x h.
std::shared_ptr<Texture2D> RenderAndCrop(Camera& camera, int sw, int sh, int x0, int y0, int w, int h) {
    // Made before the checks so each early return still hands the caller a picture of the
    // requested size, not null; negative sizes become 0.
    auto picture = std::make_shared<Texture2D>(std::max(w, 0), std::max(h, 0));
    if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0) {
        Log::Warning(Str("QelUtils.Snapshoot: nothing to render at ", sw, "x", sh, " for ", w, "x", h));
        return picture;
    }
    // A run with no window (headless) draws nothing each frame: a picture asks for a context.
    if (std::string why; !Graphics::EnsureContext(&why)) {
        Log::Warning(Str("QelUtils.Snapshoot: no rendering available (", why, "); the picture is blank"));
        return picture;
    }
    auto target = std::make_shared<RenderTexture>(sw, sh, 24);
    // The camera's own target is put back right after the render, before the result is checked, so
    // a failed read cannot leave the camera drawing into this temporary texture.
    auto previous = camera.targetTexture;
    camera.targetTexture = target;
    camera.Render();
    camera.targetTexture = previous;
    std::shared_ptr<Texture2D> frame = target->ReadPixels();
    if (!frame) {
        Log::Warning("QelUtils.Snapshoot: no rendering available; the picture is blank");
        return picture;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) picture->SetPixel(x, y, frame->GetPixel(x0 + x, y0 + y));
    picture->Apply();
    return picture;
}
}  // namespace

std::shared_ptr<Texture2D> Snapshoot(Camera& camera, int w, int h) { return RenderAndCrop(camera, w, h, 0, 0, w, h); }

std::shared_ptr<Texture2D> Snapshoot(Camera& camera, int w, int h, int targetW, int targetH) {
    Vector2 size;
    if (SceneObject* canvas = SceneObject::Find("Canvas"))
        if (RectTransform* rect = canvas->GetComponent<RectTransform>()) size = rect->size();
    int sw = static_cast<int>(size.x), sh = static_cast<int>(size.y);
    // Centres the crop using whole-pixel halves: a 1080 x 1920 canvas with a 400 x 400 request
    // starts at 540 - 200 = 340 across and 960 - 200 = 760 up. The crop is in canvas pixels, and
    // any scaling happens afterwards.
    auto picture = RenderAndCrop(camera, sw, sh, sw / 2 - w / 2, sh / 2 - h / 2, w, h);
    if (targetW != 0 && targetH != 0) picture = ScaleTexture(*picture, targetW, targetH);
    return picture;
}

std::shared_ptr<Texture2D> ScaleTexture(const Texture2D& source, int targetWidth, int targetHeight) {
    auto out = std::make_shared<Texture2D>(std::max(targetWidth, 0), std::max(targetHeight, 0));
    const int sw = source.width(), sh = source.height();
    if (sw <= 0 || sh <= 0 || targetWidth <= 0 || targetHeight <= 0) return out;
    for (int y = 0; y < targetHeight; ++y) {
        for (int x = 0; x < targetWidth; ++x) {
            // Pixel centres sit at (i + 0.5) / size, as a bilinear texture read has them.
            float fx = static_cast<float>(x) / targetWidth * sw - 0.5f;
            // Shrinking 100 pixels to 50, index 10 maps to 10 / 50 * 100 - 0.5 = 19.5, an even mix
            // of source pixels 19 and 20. Index 0 maps to -0.5.
            float fy = static_cast<float>(y) / targetHeight * sh - 0.5f;
            // Floor rather than a plain cast, which rounds toward zero: -0.5 must give -1 with a
            // weight of 0.5, not 0 with a weight of -0.5. The neighbours read can therefore lie
            // just outside the source, at -1 here, and GetPixel has to cope with such indices.
            int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
            float tx = fx - x0, ty = fy - y0;
            // Blends along x on two neighbouring rows, then blends the two results along y.
            Color a = Color::Lerp(source.GetPixel(x0, y0), source.GetPixel(x0 + 1, y0), tx);
            Color b = Color::Lerp(source.GetPixel(x0, y0 + 1), source.GetPixel(x0 + 1, y0 + 1), tx);
            out->SetPixel(x, y, Color::Lerp(a, b, ty));
        }
    }
    out->Apply();
    return out;
}

Canvas* RootCanvas() {
    SceneObject* canvas = SceneObject::Find("Canvas");
    return canvas ? canvas->GetComponent<Canvas>() : nullptr;
}

bool IsOpenMusicEffect() { return SampleSound2D::IsBackgroundMute(); }
void SetIsOpenMusicEffect(bool) { SampleSound2D::SetBackgroundMute(!SampleSound2D::IsBackgroundMute()); }
bool IsOpenSoundEffect() { return SampleSound2D::IsSoundEffectMute(); }
void SetIsOpenSoundEffect(bool) { SampleSound2D::SetSoundEffectMute(!SampleSound2D::IsSoundEffectMute()); }

// A stored value other than 1 reads as off.
bool IsOpenVibrateEffect() { return PlayerPrefs::GetInt("is_vibrate_on", 1) == 1; }

void SetIsOpenVibrateEffect(bool on) {
    PlayerPrefs::SetInt("is_vibrate_on", on ? 1 : 0);
    PlayerPrefs::Save();
}

}  // namespace QelUtils
