/*
 * Converts text between UTF-8 and UTF-16, going through one code point at a time.
 */
#include "platform/NativeText.h"

#include "engine/ui/Utf8.h"

namespace {
constexpr char32_t kReplacement = 0xFFFD;
}  // namespace

std::u16string Utf8ToUtf16(const std::string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        char32_t cp = engine::utf8::Next(text, i);
        if (cp < 0x10000) {
            out += static_cast<char16_t>(cp);
        } else {
            // Splits into a surrogate pair: 1F600 less 10000 is F600, whose upper bits give D83D
            // and lower ten DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 | (cp >> 10));
            out += static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
        }
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // The length test comes before the look-ahead, and ++i consumes the second half.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (cp >= 0xD800 && cp <= 0xDFFF)
            cp = kReplacement;  // a lone surrogate
        engine::utf8::Append(out, cp);
    }
    return out;
}
