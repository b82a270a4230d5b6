// Typed values over the settings store: 64-bit integers, floats and doubles as invariant
// round-trip text, flags as 0/1, each with a default for a missing key. Nothing here saves:
// call Save() when a batch of values is written.
#pragma once
#include <cstdint>
#include <string>

class CPlayerPrefs {
public:
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static void Save(const char* caller = __builtin_FUNCTION());

    static void SetInt(const std::string& key, int value);
    // A key that holds another type reads 0.
    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetBool(const std::string& key, bool value);
    // A present key is true only when its integer is 1.
    static bool GetBool(const std::string& key, bool defaultValue = false);
    static void SetString(const std::string& key, const std::string& value);
    // A key that holds another type reads "".
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");

    // Text that is empty or not a number reads as the default, with a log line.
    static void SetLong(const std::string& key, int64_t value);
    static int64_t GetLong(const std::string& key, int64_t defaultValue = 0);
    static void SetFloat(const std::string& key, float value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    // Empty text reads 0; other text that is not a number reads as the default, with a log line.
    static void SetDouble(const std::string& key, double value);
    static double GetDouble(const std::string& key, double defaultValue = 0.0);

    // The shortest text that reads back as the same double, whatever the locale.
    static std::string DoubleToString(double value);
    // 0 for empty text and (with a log line) for text that is not a number.
    static double StringToDouble(const std::string& text);
};
