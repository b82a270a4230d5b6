/*
 * Checks the conversion between UTF-8 and UTF-16: well-formed text survives in both directions,
 * and malformed text yields U+FFFD.
 */
#include <gtest/gtest.h>

#include "platform/NativeText.h"

namespace {
struct TextCase {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

// The emoji literal is split before "b" because b is a hex digit and would be read as part of the
// escape. The embedded zero needs an explicit length, or the string would end at it.
const TextCase kRoundTrips[] = {
    {"ascii", "Banner", u"Banner"},
    {"empty", "", u""},
    {"two and three bytes", "é未提供", u"é未提供"},
    {"four bytes become a surrogate pair", "a\xF0\x9F\x98\x80" "b", u"a\U0001F600b"},
    {"embedded zero kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
};
}  // namespace

TEST(BridgeText, RoundTrips) {
    for (const auto& c : kRoundTrips) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
    }
}

// The number of replacements matters too: the cut E6 9C gives one, while C0 AF gives two.
TEST(BridgeText, MalformedInputBecomesReplacementCharacters) {
    EXPECT_EQ(Utf8ToUtf16("a\xFF" "b"), u"a\uFFFDb");              // a byte no text starts with
    EXPECT_EQ(Utf8ToUtf16("a\xE6\x9C"), u"a\uFFFD");               // cut sequence
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");           // overlong slash
    EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD");             // encoded surrogate
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD800') + u"x"), "\xEF\xBF\xBDx");  // lone surrogate
}
