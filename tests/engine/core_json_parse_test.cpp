// The engine's JSON reader builds what nlohmann's parser builds, value for value and type for
// type, and refuses what it refuses with its reason.
#include <gtest/gtest.h>

#include "engine/core/JsonParse.h"

using namespace engine;

namespace {

// Valid texts, many at a limit: the ends of the integer ranges and one step past them, a number
// too small for a double, escapes, a surrogate pair, a repeated key and deep nesting.
const char* const kTaken[] = {
    "{}",
    "[]",
    " \t\r\n{ \"a\" : [ 1 , 2 ] }\n ",
    "0",
    "-0",
    "7",
    "-7",
    "18446744073709551615",   // the largest unsigned
    "18446744073709551616",   // past it: a float
    "-9223372036854775808",   // the most negative integer
    "-9223372036854775809",   // past it: a float
    "0.5",
    "-0.0",
    "1e3",
    "1E+3",
    "2.5e-3",
    "0.1000000000000000055511151231257827",
    "1e-400",  // too small: zero
    "true",
    "false",
    "null",
    "\"\"",
    "\"plain\"",
    "\"\\\" \\\\ \\/ \\b \\f \\n \\r \\t\"",
    "\"\\u0041\\u00e9\\u4e2d\\ud83d\\ude00\\u0000end\"",
    "\"caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80\"",
    "{\"b\":1,\"a\":2,\"b\":3}",  // the last of two equal keys
    ("{\"name\":\"Gun\",\"transform\":{\"position\":[0,1.5,-2]},\"components\":[{\"type\":\"MeshFilter\",\"mesh\":\"m\"}],"
     "\"children\":[{\"template\":\"UI/Tip\",\"active\":false},{}]}"),
    "[[[[[]]]],[{}],[1,[2,[3]]]]",
};

// Invalid texts: cut short, with stray or missing commas, with numbers JSON does not allow, with
// half a surrogate pair or with bytes that are not UTF-8. A number too large is refused, while one
// too small is taken as zero above.
const char* const kRefused[] = {
    "",
    " ",
    "{",
    "[1,]",
    "{\"a\":1,}",
    "{\"a\" 1}",
    "{a:1}",
    "[1 2]",
    "01",
    "-",
    "1.",
    ".5",
    "1e",
    "+1",
    "1e400",
    "tru",
    "nul",
    "\"open",
    "\"tab\there\"",
    "\"\\x\"",
    "\"\\u12\"",
    "\"\\ud83d\"",
    "\"\\ude00\"",
    "\"\\ud83d\\u0041\"",
    "\"\xc3\"",
    "\"\xc0\xaf\"",
    "\"\xed\xa0\x80\"",
    "\"\xf4\x90\x80\x80\"",
    "\"\xff\"",
    "{} {}",
    "[1]x",
    "// note\n{}",
};

// J picks the reader: json sorts its keys, ordered_json keeps them in the order of the text. For
// {"b":1,"a":2,"b":3} the first gives a, b and the second b, a, with b as 3 in both.
template <typename J>
void ExpectSameAsNlohmann(const std::string& text) {
    SCOPED_TRACE(text);
    std::string why;
    // The two readers return different types, so the choice is made at compile time inside a
    // lambda that is called at once.
    auto ours = [&] {
        if constexpr (std::is_same_v<J, nlohmann::json>) return ParseJson(text, why);
        else return ParseOrderedJson(text, why);
    }();
    ASSERT_TRUE(ours) << why;
    EXPECT_TRUE(why.empty());
    const J theirs = J::parse(text);
    EXPECT_EQ(*ours, theirs);
    // Comparing values is not enough, as nlohmann finds 1000 and 1000.0 equal. In the dump they
    // differ, and so does the order of keys.
    EXPECT_EQ(ours->dump(), theirs.dump()) << "the same types and order";
}

TEST(JsonParse, BuildsWhatNlohmannBuilds) {
    for (const char* text : kTaken) {
        ExpectSameAsNlohmann<nlohmann::json>(text);
        ExpectSameAsNlohmann<nlohmann::ordered_json>(text);
    }
}

TEST(JsonParse, RefusesWhatNlohmannRefusesWithItsReason) {
    for (const std::string text : kRefused) {
        SCOPED_TRACE(text);
        std::string why;
        EXPECT_FALSE(ParseJson(text, why));
        try {
            const nlohmann::json taken = nlohmann::json::parse(text);
            ADD_FAILURE() << "nlohmann takes it: " << taken.dump();
        } catch (const std::exception& ex) {
            // The reason is compared with the message nlohmann throws for the same text, so the
            // position it reports has to match too.
            EXPECT_EQ(why, std::string("not JSON: ") + ex.what());
        }
    }
}

// The mark in front of the text is skipped and does not count as a stray character.
TEST(JsonParse, TakesATextWithAByteOrderMark) {
    std::string why;
    auto doc = ParseJson("\xef\xbb\xbf{\"a\":1}", why);
    ASSERT_TRUE(doc) << why;
    EXPECT_EQ((*doc)["a"], 1);
}

}  // namespace
