// Template field readers of the physics components.
#include <nlohmann/json.hpp>

#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace physics_json {
void Read(const nlohmann::json& j, const char* key, float& out) {
    if (auto it = j.find(key); it != j.end() && it->is_number()) out = it->get<float>();
}
void Read(const nlohmann::json& j, const char* key, int& out) {
    if (auto it = j.find(key); it != j.end() && it->is_number_integer()) out = it->get<int>();
}
void Read(const nlohmann::json& j, const char* key, bool& out) {
    if (auto it = j.find(key); it != j.end() && it->is_boolean()) out = it->get<bool>();
}
static bool ToVector3(const nlohmann::json& v, Vector3& out) {
    if (!v.is_array() || v.size() != 3) return false;
    for (const auto& x : v)
        if (!x.is_number()) return false;
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    return true;
}
void Read(const nlohmann::json& j, const char* key, Vector3& out) {
    if (auto it = j.find(key); it != j.end()) ToVector3(*it, out);
}
}  // namespace physics_json

}  // namespace engine
