/*
 * Loads sprite atlases from JSON resources and hands out their sprites as shared, read-only
 * objects. Sprite::Find splits a combined name and goes through SpriteAtlas::Load and then
 * GetSprite; Load parses a path once and answers from a process-wide cache after that. Failures
 * are remembered in the same cache, beside a set of keys already logged, so a repeated bad lookup
 * stays cheap and quiet until ClearCache empties both.
 */
#include "engine/ui/Sprite.h"

#include <mutex>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/ui/JsonFields.h"

namespace engine {
namespace {
struct AtlasCache {
    std::map<std::string, std::shared_ptr<const SpriteAtlas>> loaded;
    std::set<std::string> reported;  // missing atlases and sprites already logged
};
AtlasCache& cache() {
    static AtlasCache c;
    return c;
}
// True only the first time a key is seen, because insert reports whether the key was new. Atlas
// paths and "atlas/sprite" names share the one set.
bool FirstReport(const std::string& key) { return cache().reported.insert(key).second; }
}  // namespace

Rect Sprite::uv() const {
    // A sprite without a usable texture size covers the whole texture, which also avoids a
    // division by zero.
    if (textureSize.x <= 0 || textureSize.y <= 0) return {0, 0, 1, 1};
    // For example, a rect at (64, 0) of 64 by 64 on a 1024 by 1024 sheet gives (0.0625, 0, 0.0625,
    // 0.0625).
    return {rect.x / textureSize.x, rect.y / textureSize.y, rect.width / textureSize.x, rect.height / textureSize.y};
}

std::shared_ptr<const Sprite> Sprite::Find(const std::string& atlasAndName) {
    // The last slash splits the name, since atlas paths contain slashes themselves:
    // "UI/Atlas/Game/num_7" becomes "UI/Atlas/Game" and "num_7".
    auto slash = atlasAndName.rfind('/');
    if (slash == std::string::npos) {
        if (FirstReport(atlasAndName)) Log::Warning(Str("sprite '", atlasAndName, "' names no atlas"));
        return nullptr;
    }
    auto atlas = SpriteAtlas::Load(atlasAndName.substr(0, slash));
    return atlas ? atlas->GetSprite(atlasAndName.substr(slash + 1)) : nullptr;
}

std::shared_ptr<const Sprite> Sprite::Flat(const std::string& name, Color color, Vector2 size, std::string label) {
    auto s = std::make_shared<Sprite>();
    s->name = name;
    s->color = color;
    s->rect = {0, 0, size.x, size.y};
    // Equal to the rect's size, so uv() spans the full 0..1 range.
    s->textureSize = size;
    s->label = std::move(label);
    return s;
}

std::shared_ptr<const SpriteAtlas> SpriteAtlas::Load(const std::string& path) {
    auto& c = cache();
    if (auto it = c.loaded.find(path); it != c.loaded.end()) return it->second;
    auto doc = Resources::LoadJson(path);
    if (!doc || !doc->is_object()) {
        if (FirstReport(path)) Log::Warning(Str("sprite atlas '", path, "' is missing or not a JSON object"));
        // The null entry makes later calls return at the lookup above instead of reading the
        // resource again.
        c.loaded[path] = nullptr;
        return nullptr;
    }
    using namespace json_fields;
    auto atlas = std::make_shared<SpriteAtlas>();
    atlas->mPath = path;
    Read(*doc, "image", atlas->mImage);
    Vector2 size;
    Read(*doc, "size", size);
    if (auto* list = Find(*doc, "sprites"); list && list->is_array()) {
        for (auto& e : *list) {
            auto s = std::make_shared<Sprite>();
            Read(e, "name", s->name);
            if (s->name.empty()) {
                Log::Warning(Str("sprite atlas '", path, "': a sprite has no name"));
                continue;
            }
            // An entry is flat when it has a colour, even in an atlas with an image, or when the
            // atlas has no image to cut from. A flat entry's "rect" is not read; its size falls
            // back to 64 by 64.
            if (Find(e, "color") || atlas->mImage.empty()) {
                Read(e, "color", s->color);
                Read(e, "label", s->label);
                Vector2 fs{64, 64};
                Read(e, "size", fs);
                s->rect = {0, 0, fs.x, fs.y};
                s->textureSize = fs;
            } else {
                s->texture = atlas->mImage;
                s->textureSize = size;
                // A sprite may live on a sheet of its own (drawn by another tool).
                Read(e, "image", s->texture);
                Read(e, "imageSize", s->textureSize);
                Read(e, "rect", s->rect);
            }
            Read(e, "border", s->border);
            Read(e, "pivot", s->pivot);
            Read(e, "pixelsPerUnit", s->pixelsPerUnit);
            // With duplicate names the later entry replaces the earlier one.
            atlas->mSprites[s->name] = s;
        }
    }
    c.loaded[path] = atlas;
    return atlas;
}

// Sprites and atlases still held elsewhere stay alive through their shared pointers; the next Load
// reads the resource afresh and may log its warnings again.
void SpriteAtlas::ClearCache() {
    cache().loaded.clear();
    cache().reported.clear();
}

std::shared_ptr<const Sprite> SpriteAtlas::GetSprite(const std::string& name) const {
    if (auto it = mSprites.find(name); it != mSprites.end()) return it->second;
    if (FirstReport(mPath + "/" + name)) Log::Warning(Str("sprite atlas '", mPath, "' has no sprite '", name, "'"));
    return nullptr;
}

std::vector<std::string> SpriteAtlas::SpriteNames() const {
    std::vector<std::string> out;
    for (auto& [n, s] : mSprites) out.push_back(n);
    return out;
}

}  // namespace engine
