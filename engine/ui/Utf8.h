// UTF-8 helpers for text measuring and editing.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::utf8 {

// Decodes one code point at s[i] and moves i past it; a bad byte, an overlong form, a
// surrogate or a value past U+10FFFF reads as U+FFFD with `valid` false.
inline uint32_t Next(std::string_view s, size_t& i, bool& valid) {
    valid = false;
    auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) {
        valid = true;
        return b;
    }
    int extra = (b >= 0xF0 && b < 0xF5) ? 3 : b >= 0xE0 && b < 0xF0 ? 2 : (b >= 0xC2 && b < 0xE0) ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    uint32_t cp = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    valid = true;
    return cp;
}
inline uint32_t Next(std::string_view s, size_t& i) {
    bool valid;
    return Next(s, i, valid);
}
// True when every byte belongs to a well-formed code point.
inline bool IsValid(std::string_view s) {
    bool valid = true;
    for (size_t i = 0; i < s.size() && valid;) Next(s, i, valid);
    return valid;
}
inline std::vector<uint32_t> Decode(std::string_view s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) out.push_back(Next(s, i));
    return out;
}
inline void Append(std::string& out, uint32_t cp) {
    if (cp < 0x80) out += static_cast<char>(cp);
    else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
inline std::string Encode(const std::vector<uint32_t>& cps) {
    std::string out;
    for (uint32_t c : cps) Append(out, c);
    return out;
}

}  // namespace engine::utf8
