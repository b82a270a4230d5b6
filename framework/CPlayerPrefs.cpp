/*
 * Keeps typed settings in the engine's PlayerPrefs, whose calls used here take only integers and
 * strings. Integers and flags use the integer calls, while 64-bit, float and double values are
 * written as text by Format and read back by Parse. ReadNumber joins the two for reading and falls
 * back to the caller's default, with a warning, when the text does not parse. Setters only hand
 * values to the store, and saving is a separate call.
 */
#include "framework/CPlayerPrefs.h"

#include <charconv>
#include <optional>

#include "engine/core/Log.h"
#include "engine/services/PlayerPrefs.h"

using engine::PlayerPrefs;

namespace {

// Invariant parse of the whole text (surrounding blanks and a leading '+' allowed).
template <typename T>
std::optional<T> Parse(const std::string& text) {
    size_t b = text.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::nullopt;
    size_t e = text.find_last_not_of(" \t\r\n") + 1;
    // std::from_chars takes no leading '+', so it is stepped over here. The test for '-' keeps
    // "+-5" from reading as -5: the '+' stays and the parse fails.
    if (text[b] == '+' && b + 1 < e && text[b + 1] != '-') ++b;
    T value{};
    auto [end, ec] = std::from_chars(text.data() + b, text.data() + e, value);
    // A number followed by anything else fails, so "12abc" gives nothing rather than 12, as does a
    // value too large for T.
    if (ec != std::errc() || end != text.data() + e) return std::nullopt;
    return value;
}

template <typename T>
std::string Format(T value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, end);
}

template <typename T>
T ReadNumber(std::string_view key, T defaultValue, const char* kind) {
    std::string text = PlayerPrefs::GetString(key, Format(defaultValue));
    if (auto v = Parse<T>(text)) return *v;
    engine::Log::Warning(engine::Str("CPlayerPrefs: key '", key, "' holds '", text, "', which is not a ", kind,
                                     "; reading ", Format(defaultValue)));
    return defaultValue;
}

}  // namespace

bool CPlayerPrefs::HasKey(std::string_view key) { return PlayerPrefs::HasKey(key); }
void CPlayerPrefs::DeleteKey(std::string_view key) { PlayerPrefs::DeleteKey(key); }
void CPlayerPrefs::DeleteAll() { PlayerPrefs::DeleteAll(); }
void CPlayerPrefs::Save(const char* caller) { PlayerPrefs::Save(caller); }

void CPlayerPrefs::SetInt(std::string_view key, int value) { PlayerPrefs::SetInt(key, value); }
int CPlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    // Passing 0 to the store, not defaultValue, keeps the caller's default for missing keys alone.
    return PlayerPrefs::HasKey(key) ? PlayerPrefs::GetInt(key, 0) : defaultValue;
}

void CPlayerPrefs::SetBool(std::string_view key, bool value) { PlayerPrefs::SetInt(key, value ? 1 : 0); }
bool CPlayerPrefs::GetBool(std::string_view key, bool defaultValue) {
    return PlayerPrefs::HasKey(key) ? PlayerPrefs::GetInt(key, 0) == 1 : defaultValue;
}

void CPlayerPrefs::SetString(std::string_view key, std::string_view value) { PlayerPrefs::SetString(key, value); }
std::string CPlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    return PlayerPrefs::HasKey(key) ? PlayerPrefs::GetString(key, "") : std::string(defaultValue);
}

void CPlayerPrefs::SetLong(std::string_view key, int64_t value) { PlayerPrefs::SetString(key, Format(value)); }
int64_t CPlayerPrefs::GetLong(std::string_view key, int64_t defaultValue) {
    return ReadNumber<int64_t>(key, defaultValue, "whole number");
}

void CPlayerPrefs::SetFloat(std::string_view key, float value) { PlayerPrefs::SetString(key, Format(value)); }
float CPlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    return ReadNumber<float>(key, defaultValue, "number");
}

void CPlayerPrefs::SetDouble(std::string_view key, double value) { PlayerPrefs::SetString(key, DoubleToString(value)); }
double CPlayerPrefs::GetDouble(std::string_view key, double defaultValue) {
    std::string text = PlayerPrefs::GetString(key, DoubleToString(defaultValue));
    // Empty text has to be caught before ReadNumber, which would warn and return the default. A
    // formatted default is never empty, so empty text here came from the store.
    if (text.empty()) return 0.0;
    return ReadNumber<double>(key, defaultValue, "number");
}

std::string CPlayerPrefs::DoubleToString(double value) { return Format(value); }

double CPlayerPrefs::StringToDouble(const std::string& text) {
    if (text.empty()) return 0.0;
    if (auto v = Parse<double>(text)) return *v;
    engine::Log::Warning(engine::Str("CPlayerPrefs: '", text, "' is not a number; reading 0"));
    return 0.0;
}
