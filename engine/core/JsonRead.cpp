/*
 * Turns parsed JSON values into colours and vectors. Each reader checks the shape and the type of
 * every element before it converts, so a refused value leaves the output untouched and
 * get<float>() meets only numbers.
 */
#include "engine/core/JsonRead.h"

#include <nlohmann/json.hpp>

namespace engine {

bool ReadColor(const nlohmann::json& j, Color& out) {
    if (j.is_string()) return Color::TryParseHtml(j.get<std::string>().c_str(), out);
    if (!j.is_array() || j.size() < 3 || j.size() > 4) return false;
    for (auto& v : j)
        if (!v.is_number()) return false;
    // Components are taken as they are, with no clamping; [1, 0, 0] gets alpha 1, an opaque red.
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
    return true;
}

bool ReadVector2(const nlohmann::json& j, Vector2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
}

bool ReadVector3(const nlohmann::json& j, Vector3& out) {
    if (!j.is_array() || j.size() != 3) return false;
    for (auto& v : j)
        if (!v.is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    return true;
}

}  // namespace engine
