/*
 * Answers typed lookups from one JSON object that is loaded on first use and then kept in memory.
 * Every getter goes through Read, which gets the object from Loaded, checks the type and falls
 * back to the caller's default. Set changes the same object in memory, and Reload or an engine
 * reset empties it so that the next access loads again.
 */
#include "engine/services/RemoteSettings.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/services/ServiceReset.h"

namespace engine {

namespace {
constexpr const char* kPath = "Config/RemoteSettings";

// An empty optional means not loaded yet, which differs from a loaded object without keys. The
// reset hook is registered on the first call only, as each registration would add another.
std::optional<nlohmann::json>& Values() {
    static std::optional<nlohmann::json> values;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        ResetWithEngine("RemoteSettings", [] { Values().reset(); });
    }
    return values;
}

const nlohmann::json& Loaded() {
    auto& v = Values();
    if (!v) {
        auto doc = Resources::LoadJson(kPath);
        if (doc && doc->is_object()) {
            v = *doc;
        } else {
            Log::Warning(Str("Remote settings: ", kPath, doc ? " is not a JSON object" : " is missing or malformed",
                             "; every switch reads its default"));
            // The empty object is kept as the loaded value, so a bad file is tried and logged
            // once, not at each lookup.
            v = nlohmann::json::object();
        }
    }
    return *v;
}

// The value under key when `accept` takes it; otherwise the default, with a log line for a wrong type.
template <typename T, typename Accept>
T Read(const std::string& key, T defaultValue, Accept accept) {
    const auto& values = Loaded();
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    if (!accept(*it)) {
        Log::Warning(Str("Remote settings: ", kPath, " key '", key, "' has the wrong type; using the default"));
        return defaultValue;
    }
    return it->template get<T>();
}
}  // namespace

bool RemoteSettings::GetBool(const std::string& key, bool d) {
    return Read<bool>(key, d, [](const nlohmann::json& j) { return j.is_boolean(); });
}
int RemoteSettings::GetInt(const std::string& key, int d) {
    // A number written as 2.0 is a float in JSON terms and is refused here, while GetFloat below
    // takes both 2 and 2.5.
    return Read<int>(key, d, [](const nlohmann::json& j) { return j.is_number_integer(); });
}
float RemoteSettings::GetFloat(const std::string& key, float d) {
    return Read<float>(key, d, [](const nlohmann::json& j) { return j.is_number(); });
}
std::string RemoteSettings::GetString(const std::string& key, const std::string& d) {
    return Read<std::string>(key, d, [](const nlohmann::json& j) { return j.is_string(); });
}
// True whatever the value's type, so a key can be present and a getter still answer its default.
bool RemoteSettings::HasKey(const std::string& key) { return Loaded().contains(key); }
void RemoteSettings::Set(const std::string& key, const nlohmann::json& value) {
    // Loading first fills the optional that the next line dereferences, and keeps the file's other
    // keys beside the new one.
    Loaded();
    (*Values())[key] = value;
}
void RemoteSettings::Reload() { Values().reset(); }

}  // namespace engine
