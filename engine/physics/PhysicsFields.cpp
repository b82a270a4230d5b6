// Template field readers of the physics components.
#include <nlohmann/json.hpp>

#include "engine/core/JsonRead.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace physics_json {
// A missing key or a non-number leaves `out` as the caller set it; whole numbers are accepted too.
void Read(const nlohmann::json& j, const char* key, float& out) {
    if (auto it = j.find(key); it != j.end() && it->is_number()) out = it->get<float>();
}
// Stricter than the float reader: 3 is read, but 3.0 is stored as floating point and leaves `out`
// alone.
void Read(const nlohmann::json& j, const char* key, int& out) {
    if (auto it = j.find(key); it != j.end() && it->is_number_integer()) out = it->get<int>();
}
void Read(const nlohmann::json& j, const char* key, bool& out) {
    if (auto it = j.find(key); it != j.end() && it->is_boolean()) out = it->get<bool>();
}
// Checks only that the key exists; ReadVector3 gets any value, even null.
void Read(const nlohmann::json& j, const char* key, Vector3& out) {
    if (auto it = j.find(key); it != j.end()) ReadVector3(*it, out);
}
}  // namespace physics_json

}  // namespace engine
