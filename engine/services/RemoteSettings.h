// Remote switches: values by key with a default. On the desktop they are the defaults in the
// JSON object "Config/RemoteSettings" under the assets root, read on first use; tests can set
// values. A missing key, or a value of another type, answers the default.
#pragma once
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {

namespace RemoteSettings {
bool GetBool(const std::string& key, bool defaultValue);
int GetInt(const std::string& key, int defaultValue);
float GetFloat(const std::string& key, float defaultValue);
std::string GetString(const std::string& key, const std::string& defaultValue);
bool HasKey(const std::string& key);
// Sets a value until the next reload or engine reset.
void Set(const std::string& key, const nlohmann::json& value);
// Forgets what was read; the next read loads the file again.
void Reload();
}  // namespace RemoteSettings

}  // namespace engine
