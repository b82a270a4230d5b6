/*
 * Holds surface settings and reads them from JSON, either from material files or from objects
 * written inline in scene data. FromField is the entry for a renderer's field: a string goes to
 * Load and its file cache, an object is read in place, and other values give the shared default.
 * Inline objects without a texture are kept by their address, so repeated use of one entry yields
 * one material. Materials are handed out as shared pointers, so a change made to one shows
 * wherever it is used.
 */
#include "engine/render/Material.h"

#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/AssetCache.h"

namespace engine {

namespace {
// The names that all stand for the one `color` field. SetColor, GetColor and HasProperty go
// through this test, so a colour written under one alias is read back under another.
bool IsMainColor(const std::string& p) { return p == "_Color" || p == "_TintColor" || p == "_MainColor" || p == "_BaseColor"; }
}  // namespace

void Material::SetColor(const std::string& property, Color c) {
    if (IsMainColor(property)) color = c;
    else if (property == "_EmissionColor") emission = c;
    else mColors[property] = c;
}

Color Material::GetColor(const std::string& property) const {
    if (IsMainColor(property)) return color;
    if (property == "_EmissionColor") return emission;
    auto it = mColors.find(property);
    // A name that was never set gives the clear colour; HasProperty tells that apart from a stored
    // clear colour.
    return it != mColors.end() ? it->second : Color::clear();
}

float Material::GetFloat(const std::string& property) const {
    auto it = mFloats.find(property);
    return it != mFloats.end() ? it->second : 0.0f;
}

bool Material::HasProperty(const std::string& property) const {
    // The built-in names count as present even if nobody has set them.
    return IsMainColor(property) || property == "_EmissionColor" || property == "_MainTex" || mColors.count(property) ||
           mFloats.count(property);
}


void Material::Read(const nlohmann::json& j, const std::string& origin) {
    if (!j.is_object()) {
        Log::Warning(Str(origin, ": a material must be an object"));
        return;
    }
    // Null for an absent key, which lets the reads below leave the current value alone.
    auto field = [&](const char* key) -> const nlohmann::json* {
        auto it = j.find(key);
        return it != j.end() ? &*it : nullptr;
    };
    auto warn = [&](const char* key) { Log::Warning(Str(origin, ": material field '", key, "' is malformed")); };
    if (auto* f = field("name"); f && f->is_string()) name = f->get<std::string>();
    if (auto* f = field("color"); f && !ReadColor(*f, color)) warn("color");
    if (auto* f = field("emission"); f && !ReadColor(*f, emission)) warn("emission");
    if (auto* f = field("tiling"); f && !ReadVector2(*f, mainTextureScale)) warn("tiling");
    if (auto* f = field("offset"); f && !ReadVector2(*f, mainTextureOffset)) warn("offset");
    if (auto* f = field("texture")) {
        // A null texture is accepted silently and leaves the current one in place.
        if (f->is_string()) mainTexture = Texture2D::Load(f->get<std::string>());
        else if (!f->is_null()) warn("texture");
    }
    // Just a true value changes the blend, and "additive" is read second, so it wins when both are
    // true.
    if (auto* f = field("transparent"); f && f->is_boolean() && f->get<bool>()) blend = BlendMode::Transparent;
    if (auto* f = field("additive"); f && f->is_boolean() && f->get<bool>()) blend = BlendMode::Additive;
    if (auto* f = field("unlit"); f && f->is_boolean()) lit = !f->get<bool>();
    if (auto* f = field("smoothness")) {
        // Values outside 0 to 1 are clamped without a warning: 1.5 becomes 1.
        if (f->is_number()) smoothness = Mathf::Clamp01(f->get<float>());
        else warn("smoothness");
    }
    if (auto* f = field("renderQueue"); f && f->is_number_integer()) renderQueue = f->get<int>();
}

std::shared_ptr<Material> Material::FromJson(const nlohmann::json& j, const std::string& origin) {
    auto m = std::make_shared<Material>();
    m->Read(j, origin);
    return m;
}

namespace {
AssetCache<Material>& Cache() {
    static AssetCache<Material> c;
    return c;
}
}  // namespace

std::shared_ptr<Material> Material::Load(const std::string& path) {
    return Cache().Get(path, {".material.json"}, [&](const std::filesystem::path& file) {
        auto doc = file.empty() ? nullptr : Resources::LoadJson(path + ".material");
        if (!doc) {
            Log::Warning(Str("Material '", path, "' is missing or malformed; drawing a placeholder"));
            return Placeholder(path);
        }
        auto m = FromJson(*doc, file.string());
        // A file that names no material would leave "Default" here, so it takes its path as name.
        if (m->name == "Default") m->name = path;
        return m;
    });
}

namespace {
// Inline materials are read once: the renderers made from one template entry share its material,
// as the ones naming a file do. Kept by the entry's place and checked against a copy of it
// (another document may come to the same place later), unless the document it was read from
// still lives; an entry that warns, or names a texture (which the assets folder it comes from
// decides), is read each time.
struct KeptInline {
    nlohmann::json field;
    std::shared_ptr<Material> material;
    std::weak_ptr<const nlohmann::json> document;
};
std::unordered_map<const nlohmann::json*, KeptInline>& Inline() {
    static std::unordered_map<const nlohmann::json*, KeptInline> kept;
    return kept;
}
}  // namespace

std::shared_ptr<Material> Material::FromField(const nlohmann::json& field, const std::string& origin,
                                             const std::shared_ptr<const nlohmann::json>& document) {
    if (field.is_string()) return Load(field.get<std::string>());
    if (field.is_object() && !field.contains("texture")) {
        auto& kept = Inline();
        if (auto it = kept.find(&field); it != kept.end()) {
            KeptInline& entry = it->second;
            // While the same document lives, its entry cannot have moved or been replaced by
            // another, so the address alone is proof and the deep comparison is skipped.
            if (SameLiveDocument(entry.document, document)) return entry.material;
            if (entry.field == field) {
                // Equal content from a new document: remembering that document lets the next
                // lookup take the quick test above.
                if (document) entry.document = document;
                return entry.material;
            }
        }
        // Declared outside the block because the log sink writes to it by reference; the sink is
        // gone before this variable is.
        bool warned = false;
        std::shared_ptr<Material> m;
        {
            // Listens while the entry is read, and stops even when reading it throws.
            struct Listening {
                int sink;
                ~Listening() { Log::RemoveSink(sink); }
            } listening{Log::AddSink([&warned](LogLevel level, const std::string&) { warned |= level >= LogLevel::Warning; })};
            m = FromJson(field, origin);
        }
        // Stores a copy of the JSON for the later comparison, and overwrites an entry left at this
        // address by different content.
        if (!warned) kept[&field] = {field, m, document};
        return m;
    }
    // Here the object names a texture, so a fresh material is made on each call.
    if (field.is_object()) return FromJson(field, origin);
    if (!field.is_null()) Log::Warning(Str(origin, ": 'material' must be a path or an object"));
    return Default();
}

std::shared_ptr<Material> Material::Default() {
    // One instance for the whole program, left alone by ClearCache; editing it alters all users of
    // the default.
    static std::shared_ptr<Material> m = std::make_shared<Material>();
    return m;
}

std::shared_ptr<Material> Material::Placeholder(const std::string& forPath) {
    auto m = std::make_shared<Material>();
    m->name = forPath;
    m->color = Color::magenta();
    m->lit = false;
    m->isPlaceholder = true;
    return m;
}

void Material::ClearCache() {
    // Drops the caches' own references; materials still held by renderers live on, and later loads
    // no longer share with them.
    Cache().Clear();
    Inline().clear();
}

}  // namespace engine
