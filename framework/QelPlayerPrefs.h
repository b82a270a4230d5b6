// An in-memory key-value store held as one JSON object, for the run only. Reads answer the
// default unless the key holds a value of the asked kind (an integer is not a float).
#pragma once
#include <string>

#include <nlohmann/json.hpp>

class QelPlayerPrefs {
public:
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static bool HasKey(const std::string& key);
    static void Clear();
    static std::string ToJson();
    // Replaces the store; text that is not a JSON object is logged and changes nothing.
    static void Serialize(const std::string& json);
    static void Serialize(const nlohmann::json& object);
};
