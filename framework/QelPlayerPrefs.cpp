/*
 * Keeps settings in memory as one JSON object that every method reaches through Store(). The
 * getters go through Find and check the JSON type before converting, so a value of another kind
 * gives the default. ToJson and Serialize carry the whole store out and in as text; nothing here
 * writes to disk.
 */
#include "framework/QelPlayerPrefs.h"

#include "engine/core/JsonParse.h"
#include "engine/core/Log.h"

namespace {
nlohmann::json& Store() {
    // Built on the first call, so other static initialisers may use the store too.
    static nlohmann::json store = nlohmann::json::object();
    return store;
}
const nlohmann::json* Find(const std::string& key) {
    auto it = Store().find(key);
    return it == Store().end() ? nullptr : &*it;
}
}  // namespace

void QelPlayerPrefs::SetInt(const std::string& key, int value) { Store()[key] = value; }
// Kept as a JSON float even for whole numbers: 5.0f dumps as 5.0 and GetFloat still accepts it
// after a reload, where a plain 5 would give the default.
void QelPlayerPrefs::SetFloat(const std::string& key, float value) { Store()[key] = static_cast<double>(value); }
void QelPlayerPrefs::SetString(const std::string& key, const std::string& value) { Store()[key] = value; }

int QelPlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    auto* v = Find(key);
    return v && v->is_number_integer() ? v->get<int>() : defaultValue;
}
float QelPlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    auto* v = Find(key);
    return v && v->is_number_float() ? static_cast<float>(v->get<double>()) : defaultValue;
}
std::string QelPlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    auto* v = Find(key);
    return v && v->is_string() ? v->get<std::string>() : defaultValue;
}
bool QelPlayerPrefs::HasKey(const std::string& key) { return Find(key) != nullptr; }
void QelPlayerPrefs::Clear() { Store() = nlohmann::json::object(); }
std::string QelPlayerPrefs::ToJson() { return Store().dump(); }

void QelPlayerPrefs::Serialize(const std::string& json) {
    std::string why;
    auto parsed = engine::ParseJson(json, why);
    if (!parsed) {
        engine::Log::Warning("QelPlayerPrefs: the text to load is " + why + "; the store is unchanged");
        return;
    }
    Serialize(*parsed);
}

void QelPlayerPrefs::Serialize(const nlohmann::json& object) {
    if (!object.is_object()) {
        engine::Log::Warning("QelPlayerPrefs: the value to load is not a JSON object; the store is unchanged");
        return;
    }
    // A replacement, not a merge: keys absent from the new object are gone.
    Store() = object;
}
