// Typed values over the settings store: 64-bit integers, floats and doubles as invariant
// round-trip text, flags as 0/1, each with a default for a missing key. Nothing here saves:
// call Save() when a batch of values is written.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class CPlayerPrefs {
public:
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static void Save(const char* caller = __builtin_FUNCTION());

    static void SetInt(std::string_view key, int value);
    // A key that holds another type reads 0.
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetBool(std::string_view key, bool value);
    // A present key is true only when its integer is 1.
    static bool GetBool(std::string_view key, bool defaultValue = false);
    static void SetString(std::string_view key, std::string_view value);
    // A key that holds another type reads "".
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");

    // Text that is empty or not a number reads as the default, with a log line.
    static void SetLong(std::string_view key, int64_t value);
    static int64_t GetLong(std::string_view key, int64_t defaultValue = 0);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    // Empty text reads 0; other text that is not a number reads as the default, with a log line.
    static void SetDouble(std::string_view key, double value);
    static double GetDouble(std::string_view key, double defaultValue = 0.0);

    // The shortest text that reads back as the same double, whatever the locale.
    static std::string DoubleToString(double value);
    // 0 for empty text and (with a log line) for text that is not a number.
    static double StringToDouble(const std::string& text);
};
