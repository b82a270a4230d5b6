// Invariant number texts (never the machine's locale): the lenient parsers of the tables and
// map lines, and the formatting of numbers written for splitting or parsing again.
//   ParseInt(" -12 ") == -12;  ParseInt("12a") == 0;  ParseBool(" TRUE ") == true;
//   FormatFloat(1.5f) == "1.5"
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace NumberText {
// Leading sign and surrounding white space allowed; anything else (or overflow) fails.
std::optional<int> TryParseInt(std::string_view text);
std::optional<long long> TryParseLong(std::string_view text);
// "." decimal point, optional exponent; non-finite values fail.
std::optional<double> TryParseDouble(std::string_view text);
// "True"/"False" in any letter case, surrounding white space allowed.
std::optional<bool> TryParseBool(std::string_view text);

inline int ParseInt(std::string_view t) { return TryParseInt(t).value_or(0); }
inline long long ParseLong(std::string_view t) { return TryParseLong(t).value_or(0); }
inline float ParseFloat(std::string_view t) { return static_cast<float>(TryParseDouble(t).value_or(0.0)); }
inline double ParseDouble(std::string_view t) { return TryParseDouble(t).value_or(0.0); }
inline bool ParseBool(std::string_view t) { return TryParseBool(t).value_or(false); }

// Shortest text that reads back to the same value ("1.5", "0.1", "100", "-2").
std::string FormatFloat(float value);
std::string FormatDouble(double value);
// Fixed decimals, invariant ("3.14" for (3.14159, 2)).
std::string FormatFixed(double value, int decimals);
}  // namespace NumberText
