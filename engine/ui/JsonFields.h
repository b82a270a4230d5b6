// Small readers for component fields in templates: each leaves `out` alone when the key is
// missing or has the wrong shape, so a template only names what differs from the defaults.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace engine::json_fields {

inline const nlohmann::json* Find(const nlohmann::json& j, const char* key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}
inline void Read(const nlohmann::json& j, const char* key, float& out) {
    if (auto* v = Find(j, key); v && v->is_number()) out = v->get<float>();
}
inline void Read(const nlohmann::json& j, const char* key, int& out) {
    if (auto* v = Find(j, key); v && v->is_number()) out = v->get<int>();
}
inline void Read(const nlohmann::json& j, const char* key, bool& out) {
    if (auto* v = Find(j, key); v && v->is_boolean()) out = v->get<bool>();
}
inline void Read(const nlohmann::json& j, const char* key, std::string& out) {
    if (auto* v = Find(j, key); v && v->is_string()) out = v->get<std::string>();
}
inline bool ReadFloats(const nlohmann::json* v, float* out, size_t n) {
    if (!v || !v->is_array() || v->size() != n) return false;
    for (auto& e : *v)
        if (!e.is_number()) return false;
    for (size_t i = 0; i < n; ++i) out[i] = (*v)[i].get<float>();
    return true;
}
inline void Read(const nlohmann::json& j, const char* key, Vector2& out) {
    float f[2];
    if (ReadFloats(Find(j, key), f, 2)) out = {f[0], f[1]};
}
inline void Read(const nlohmann::json& j, const char* key, Vector3& out) {
    float f[3];
    if (ReadFloats(Find(j, key), f, 3)) out = {f[0], f[1], f[2]};
}
inline void Read(const nlohmann::json& j, const char* key, Vector4& out) {
    float f[4];
    if (ReadFloats(Find(j, key), f, 4)) out = {f[0], f[1], f[2], f[3]};
}
inline void Read(const nlohmann::json& j, const char* key, Rect& out) {
    float f[4];
    if (ReadFloats(Find(j, key), f, 4)) out = {f[0], f[1], f[2], f[3]};
}
// A colour is "#RRGGBB[AA]" or [r, g, b] / [r, g, b, a] in 0..1.
inline void Read(const nlohmann::json& j, const char* key, Color& out) {
    const nlohmann::json* v = Find(j, key);
    if (!v) return;
    if (v->is_string()) {
        Color c;
        if (Color::TryParseHtml(v->get_ref<const std::string&>().c_str(), c)) out = c;
        return;
    }
    float f[4] = {0, 0, 0, 1};
    if (ReadFloats(v, f, 3) || ReadFloats(v, f, 4)) out = {f[0], f[1], f[2], f[3]};
}
// An enum written by name: `names` lists the names in value order.
template <typename E, size_t N>
void ReadEnum(const nlohmann::json& j, const char* key, const char* const (&names)[N], E& out) {
    const nlohmann::json* v = Find(j, key);
    if (!v) return;
    if (v->is_number_integer()) {
        int i = v->get<int>();
        if (i >= 0 && i < static_cast<int>(N)) out = static_cast<E>(i);
        return;
    }
    if (!v->is_string()) return;
    // Compared as the string it holds: a comparison with the json would make a json of each name.
    const std::string& name = v->get_ref<const std::string&>();
    for (size_t i = 0; i < N; ++i)
        if (name == names[i]) { out = static_cast<E>(i); return; }
}

}  // namespace engine::json_fields
