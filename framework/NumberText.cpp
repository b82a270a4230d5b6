/*
 * Turns text into numbers or truth values, and numbers into text, through std::from_chars and
 * std::to_chars, which ignore the locale. The parsers trim white space and then require all that
 * is left to be one value; an empty optional reports failure. Views are only narrowed, so parsing
 * copies no text.
 */
#include "framework/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace NumberText {
namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view t) {
    while (!t.empty() && IsSpace(t.front())) t.remove_prefix(1);
    while (!t.empty() && IsSpace(t.back())) t.remove_suffix(1);
    return t;
}

// from_chars takes no '+'; "+-1" must still fail.
std::string_view DropPlus(std::string_view t) {
    // "+12" becomes "12"; a lone "+" is left for from_chars to refuse.
    if (t.size() > 1 && t[0] == '+' && t[1] != '-' && t[1] != '+') t.remove_prefix(1);
    return t;
}

template <typename T>
std::optional<T> ParseWhole(std::string_view text) {
    text = DropPlus(Trim(text));
    if (text.empty()) return std::nullopt;
    T v{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first character it cannot use: for "12a" end points at the 'a', so
    // the text is refused. A value too large for T sets ec instead.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}
}  // namespace

std::optional<int> TryParseInt(std::string_view text) { return ParseWhole<int>(text); }
std::optional<long long> TryParseLong(std::string_view text) { return ParseWhole<long long>(text); }

std::optional<double> TryParseDouble(std::string_view text) {
    text = DropPlus(Trim(text));
    if (text.empty()) return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    // from_chars reads "inf" and "nan", so isfinite has to turn them away.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<bool> TryParseBool(std::string_view text) {
    text = Trim(text);
    auto equalsNoCase = [&](std::string_view word) {
        if (text.size() != word.size()) return false;
        // Setting bit 0x20 makes an ASCII capital small: 'T' (0x54) becomes 't' (0x74). The word
        // itself must be in small letters.
        for (size_t i = 0; i < word.size(); ++i)
            if ((text[i] | 0x20) != word[i]) return false;
        return true;
    };
    if (equalsNoCase("true")) return true;
    if (equalsNoCase("false")) return false;
    return std::nullopt;
}

// Kept apart from FormatDouble because 0.1f widened to double would print as 0.10000000149011612.
// The shorter of plain and exponent form wins, so 100000 gives "1e+05", which TryParseDouble reads
// but TryParseInt refuses.
std::string FormatFloat(float value) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::string FormatDouble(double value) {
    char buf[40];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::string FormatFixed(double value, int decimals) {
    char buf[64];
    // Negative decimals count as 0, so 3.7 with -1 gives "4".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals < 0 ? 0 : decimals);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}
}  // namespace NumberText
