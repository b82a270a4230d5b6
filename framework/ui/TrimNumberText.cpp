/*
 * Shortens large numbers in a label to one decimal and a K, M or B suffix, leaving other text
 * untouched. Text set from code and text loaded from a template both pass through Trim.
 */
#include "framework/ui/TrimNumberText.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Resources.h"

REGISTER_COMPONENT(TrimNumberText);

namespace {
// Succeeds only if the whole trimmed text is one finite number: "12,500" gives 12500.
bool ParseNumber(const std::string& text, double& out) {
    size_t b = text.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return false;
    size_t e = text.find_last_not_of(" \t\r\n");
    // Plain decimal numbers with optional thousands commas; no hex, "inf" or "nan".
    std::string s;
    for (char c : text.substr(b, e - b + 1)) {
        if (c == ',') continue;
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E')
            return false;
        s += c;
    }
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // The character filter lets through text such as "1-2" or "1e999"; the end check rejects the
    // first and isfinite the second.
    return end == s.c_str() + s.size() && std::isfinite(out);
}
}  // namespace

std::string TrimNumberText::Trim(const std::string& text) {
    double n = 0;
    if (!ParseNumber(text, n) || n < 1000.0) return text;
    struct Unit {
        double size;
        const char* suffix;
    };
    // Largest first, because the first unit that fits is used: 1234567 skips B and becomes "1.2M".
    static const Unit kUnits[] = {{1e9, "B"}, {1e6, "M"}, {1e3, "K"}};
    for (const Unit& u : kUnits) {
        if (n < u.size) continue;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.1f%s", n / u.size, u.suffix);
        return buf;
    }
    return text;
}

void TrimNumberText::SetText(const std::string& t) { Text::SetText(Trim(t)); }

void TrimNumberText::Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) {
    Text::Deserialize(fields, ctx);
    // Repeating this is harmless, since "1.2K" does not parse as a number and stays as it is.
    SetText(mText);
}
