/*
 * Pins down the map file format in both directions. Going out, a MapDocument becomes plain JSON
 * text, which is then encrypted; coming in, the text is decrypted, its root array is parsed, and
 * ReadDocument turns that array into a document again. The early tests fix the exact text written
 * and the small readers for numbers, tracks and positions. The later ones cover the whole path,
 * the refusal of unreadable input, the fallbacks for single members and the hand-written source
 * form.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/JsonParse.h"
#include "gameplay/MapConfigFile.h"

using namespace MapConfigFile;

TEST(MapConfigFormat, EmptyMapIsTheTwoFixedNodes) {
    // Numbers and flags are written as quoted text, and the two fixed nodes come first even when
    // there are no objects.
    EXPECT_EQ(ToPlainJson(MapDocument{}),
              R"({"root":[{"name":"Edit_Guide","guide":"0"},{"name":"Edit_Length","one":"0","two":"0","three":"0"}]})");
}

// The exact text matters, including the order of members. A track ends each number with a bar, the
// last one too, while linepos has a bar only between its two parts.
TEST(MapConfigFormat, NewObjectAtOriginWritesEveryMemberInOrder) {
    MapLine l;
    EXPECT_EQ(LineBody(l),
              R"("name":"Edit_Target","objz":"10","movetype":"0","interval":"-1","delayed":"-1","istarger":"-1",)"
              R"("loadlevel":"0","shieldlevel":"-1","speed":"0","objname":"","linepos":"0|0","vec":"-1|0|1|1|0|1|")");
}

TEST(MapConfigFormat, OnlyBossesWriteUnlock) {
    for (const char* kind : {kTarget, kGoldTarget, kObstacle, kPitfall, kUnlock}) {
        MapLine l;
        l.name = kind;
        // Every kind is given a child, so the test would notice if a kind other than the boss
        // wrote it out.
        l.unlock.push_back(MapLine{});
        EXPECT_EQ(LineBody(l).find("unlock"), std::string::npos) << kind;
    }
    MapLine boss;
    boss.name = kBoss;
    // A boss writes the member even when it has no children, between objname and linepos.
    EXPECT_NE(LineBody(boss).find(R"("objname":"","unlock":[],"linepos")"), std::string::npos);
    boss.unlock.push_back(MapLine{});
    // The child is a default MapLine, whose own name is Edit_Target, yet it is written as
    // Edit_Unlock: its place in the list decides the name.
    EXPECT_NE(LineBody(boss).find(R"("unlock":[{"name":"Edit_Unlock",)"), std::string::npos);
}

// Values keep seven significant digits, with no trailing zeros and no sign on zero. The exponent
// form starts below 0.0001 and above seven whole digits, so 1234567 stays plain while 12345678
// becomes 1.234568E+07.
TEST(MapConfigFormat, DecimalTexts) {
    struct Case { float value; const char* text; } cases[] = {
        {0.5f, "0.5"}, {10.0f, "10"}, {-1.0f, "-1"}, {0.0f, "0"}, {-0.0f, "0"}, {1.0f / 3.0f, "0.3333333"},
        {0.00001f, "1E-05"}, {12345678.0f, "1.234568E+07"}, {1234567.0f, "1234567"}, {0.0001f, "0.0001"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDecimal(c.value), c.text);
        float back = 0;
        ASSERT_TRUE(TryParseDecimal(c.text, back)) << c.text;
        // The tolerance grows with the value, because rounding to seven digits loses more of a
        // large one: 12345678 comes back as about 12345680. Zero has no tolerance and must return
        // exactly.
        EXPECT_NEAR(back, c.value, std::fabs(c.value) * 1e-6f) << c.text;
    }
}

// The whole text has to be a number: one leading sign is allowed, but a fraction, trailing letters
// or a value too large for an int is refused, not cut short or wrapped.
TEST(MapConfigFormat, IntegerReadersTakeWholeNumbersOnly) {
    struct Case { const char* text; bool ok; int value; } cases[] = {
        {"12", true, 12}, {"-1", true, -1}, {"0", true, 0}, {"2.5", false, 0}, {"abc", false, 0},
        {"", false, 0}, {"+1", true, 1}, {"+-1", false, 0}, {"-", false, 0}, {"12abc", false, 0}, {"99999999999", false, 0},
    };
    for (const auto& c : cases) {
        int v = 0;
        EXPECT_EQ(TryParseInteger(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

// Numbers are taken in threes and an incomplete last group is dropped, so "1|2|3|4|5|" gives one
// point. A number that cannot be read also costs the groups after it: "1|x|3|4|5|6|" gives no
// point, although 4, 5, 6 would be a whole one.
TEST(MapConfigFormat, TrackTextReadsWholeTriplesOnly) {
    struct Case { const char* text; size_t points; } cases[] = {
        {"", 0}, {"-1|0|1|1|0|1|", 2}, {"1|2|3|", 1}, {"1|2|", 0}, {"1|2|3|4|5|", 1},
        {"1|x|3|4|5|6|", 0}, {"1E-05|2|0.5|", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseTrack(c.text).size(), c.points) << c.text;
    auto pts = ParseTrack("-1|0|1|1|0.5|2|");
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_FLOAT_EQ(pts[1].y, 0.5f);
    EXPECT_FLOAT_EQ(pts[1].z, 2.0f);
}

TEST(MapConfigFormat, LinePosNeedsBothParts) {
    engine::Vector2 p;
    EXPECT_TRUE(ParseLinePos("1.5|-2", p));
    EXPECT_FLOAT_EQ(p.x, 1.5f);
    EXPECT_FALSE(ParseLinePos("1.5", p));
    EXPECT_FALSE(ParseLinePos("a|2", p));
}

// Fields past the second are left unread; an empty one reads as nothing.
TEST(MapConfigFormat, LinePosReadsItsFirstTwoFields) {
    // An empty field still counts as a field: in "1||2" the second one is empty, so the text is
    // refused and the 2 does not move up.
    struct Case {
        const char* text;
        bool read;
        float x, y;
    } cases[] = {{"1|2|3", true, 1, 2}, {"-0.5|4|", true, -0.5f, 4}, {"1|", false, 0, 0}, {"|2", false, 0, 0},
                 {"", false, 0, 0}, {"1||2", false, 0, 0}};
    for (const auto& c : cases) {
        // Starts at values no case expects, so a read that reports success without storing
        // anything is caught.
        engine::Vector2 p{9, 9};
        EXPECT_EQ(ParseLinePos(c.text, p), c.read) << c.text;
        if (c.read) {
            EXPECT_EQ(p.x, c.x) << c.text;
            EXPECT_EQ(p.y, c.y) << c.text;
        }
    }
}

// The document has a boss with a child and a plain object, so nesting, flags, decimals and names
// all go through the full path of writing, encrypting, decrypting and reading.
TEST(MapConfigFile, EncryptedRoundTrip) {
    MapDocument doc;
    doc.guide = true;
    doc.one = 3;
    doc.two = 5;
    MapLine boss;
    boss.name = kBoss;
    boss.istarger = 1;
    boss.shieldlevel = 1;
    boss.objname = "boss01";
    boss.linepos = {0.5f, 2};
    boss.delayed = 0.5f;
    boss.unlock.push_back(MapLine{});
    boss.unlock[0].name = kUnlock;
    doc.objects = {boss, MapLine{}};
    std::string plain = ToPlainJson(doc);
    std::string file = EncryptText(plain);
    // The encrypted text starts with a UTF-8 byte-order mark, which DecryptText has to accept in
    // front of the rest.
    ASSERT_EQ(file.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(DecryptText(file), plain);
    auto root = ParseRoot(DecryptText(file), "test");
    ASSERT_TRUE(root);
    MapDocument back = ReadDocument(*root);
    EXPECT_TRUE(back.guide);
    EXPECT_EQ(back.one, 3);
    ASSERT_EQ(back.objects.size(), 2u);
    EXPECT_EQ(back.objects[0].objname, "boss01");
    EXPECT_FLOAT_EQ(back.objects[0].delayed, 0.5f);
    ASSERT_EQ(back.objects[0].unlock.size(), 1u);
    // Comparing the text again covers the members not checked one by one above, such as two and
    // linepos.
    EXPECT_EQ(ToPlainJson(back), plain);  // saved again unchanged
}

// Failure is an empty string from DecryptText and an empty optional from ParseRoot. As ParseRoot
// also refuses empty text, a file that cannot be decrypted ends up as no map without a check in
// between.
TEST(MapConfigFile, UnreadableInputGivesNothing) {
    EXPECT_EQ(DecryptText("not base64 !!"), "");
    EXPECT_EQ(DecryptText(""), "");
    EXPECT_EQ(DecryptText("QUJDREVGR0g="), "");  // decodes, but is no DES cipher text
    EXPECT_FALSE(ParseRoot("", "t"));
    EXPECT_FALSE(ParseRoot("{\"root\":", "t"));
    EXPECT_FALSE(ParseRoot("{\"other\":[]}", "t"));
}

// A hostile file cannot nest deep enough to run the reader out of stack; brackets inside
// texts do not count.
TEST(MapConfigFile, NestingDeeperThanTheLimitIsNotRead) {
    // The outer object and the root array are two levels already, so a depth of 5 adds only three
    // brackets on each side.
    auto nested = [](int depth, const std::string& inner) {
        return R"({"root":[)" + std::string(depth - 2, '[') + inner + std::string(depth - 2, ']') + "]}";
    };
    EXPECT_TRUE(ParseRoot(nested(kMaxNesting, ""), "t"));
    EXPECT_FALSE(ParseRoot(nested(kMaxNesting + 1, ""), "t"));
    EXPECT_FALSE(ParseRoot(nested(100000, ""), "t"));
    // Already at the limit, so a single bracket counted from the text would tip it over. The
    // escaped quote in the middle must not be taken for the end of the text either.
    EXPECT_TRUE(ParseRoot(nested(kMaxNesting, R"("[[[[\"[[[[")"), "t"));
}

// The map reader gives what the general JSON reader gives, for the files' own form and for any
// other JSON (and refuses what that reader refuses).
TEST(MapConfigFile, RootReadsAsTheGeneralReaderReadsIt) {
    const std::string line = R"({"name":"Edit_Boss","objz":"10","unlock":[{"name":"Edit_Unlock","vec":"-1|0|1|"}],"vec":""})";
    const std::string cases[] = {
        R"({"root":[]})",
        R"({"root":[{}, [], ""]})",
        "{\"root\":[" + line + "," + line + "]}",
        " {\t\"root\" :\r\n[ { \"a\" : \"b\" } , \"c\" ] } \n",
        R"({"root":[{"a":"x\"y","b":"\u00e9"}]})",  // escapes
        "{\"root\":[{\"objname\":\"\xE9\xB8\x9F\"}]}",  // UTF-8 text
        "{\"root\":[{\"objname\":\"\xFF\"}]}",  // not UTF-8
        "{\"root\":[{\"objname\":\"a\tb\"}]}",  // a control byte inside a text
        R"({"root":[{"objz":10,"speed":-2.5e1,"x":true,"y":null}]})",
        R"({"root":[{"name":"a","name":"b","z":"c"}]})",  // a key twice: the last value in the first place
        R"({"other":"x","root":[{"a":"b"}],"more":{}})",
        "\xEF\xBB\xBF{\"root\":[]}",  // byte-order mark
        R"(["root"])",
        R"({"root":[{"a":"b",}]})",
        R"({"root":[{"a":"b"},]})",
        R"({"root":[{"a" "b"}]})",
        R"({"root":[{"a":"b})",
        R"({"root":[]} x)",
        R"({"root":[]}})",
        R"({"root":"[]"})",
    };
    for (const std::string& text : cases) {
        std::string why;
        auto general = engine::ParseOrderedJson(text, why, kMaxNesting);
        // Stays empty both when the general reader refuses the text and when the JSON is valid but
        // has no array under root, as with ["root"] or a root that is the text "[]". ParseRoot
        // must give nothing in either case.
        std::optional<nlohmann::ordered_json> expected;
        if (general && general->is_object())
            if (auto it = general->find("root"); it != general->end() && it->is_array()) expected = *it;
        const auto root = ParseRoot(text, "t");
        ASSERT_EQ(root.has_value(), expected.has_value()) << text;
        if (root) {
            EXPECT_EQ(*root, *expected) << text;
            EXPECT_EQ(root->dump(), expected->dump()) << text << ": members in the same order";
        }
    }
}

TEST(MapConfigFile, MembersFallBackWhenMissingOrUnparsable) {
    auto node = nlohmann::ordered_json::parse(
        R"({"objz":"abc","movetype":"2.5","speed":"1E-05","n":null,"objname":true,"istarger":1,"delayed":0.5})");
    EXPECT_FLOAT_EQ(MemberFloat(node, "objz", 10), 10);
    // "2.5" is not cut down to 2: text that is no whole number counts as unreadable and gives the
    // fallback.
    EXPECT_EQ(MemberInt(node, "movetype", 0), 0);
    EXPECT_FLOAT_EQ(MemberFloat(node, "speed", 0), 1e-5f);
    EXPECT_EQ(MemberText(node, "n", "x"), "x");
    EXPECT_EQ(MemberInt(node, "missing", -1), -1);
    EXPECT_EQ(MemberText(node, "objname", "kept"), "kept");  // neither a string nor a number
    EXPECT_EQ(MemberInt(node, "istarger", 0), 1);             // a JSON number reads as its text
    EXPECT_FLOAT_EQ(MemberFloat(node, "delayed", 0), 0.5f);
}

// The guide's text is read as a number, so "01" switches it on although it is not the "1" a
// comparison of texts would look for.
TEST(MapConfigFile, GuideIsOnInTheEditorForAnyOneButTheGameWantsExactText) {
    auto root = nlohmann::ordered_json::parse(R"([{"name":"Edit_Guide","guide":"01"},{"name":"Edit_Unlock"}])");
    MapDocument doc = ReadDocument(root);
    EXPECT_TRUE(doc.guide);
    EXPECT_TRUE(doc.objects.empty());  // a top-level unlock piece is skipped
}

// Two dots in a row are refused anywhere, even in "a..b", and so are both kinds of slash, so an
// accepted name cannot lead out of its folder.
TEST(MapConfigFile, PlainNames) {
    struct Case { const char* name; bool plain; } cases[] = {
        {"target01", true}, {"Shield_0", true}, {"", false}, {"..", false}, {"a/b", false},
        {"..\\x", false}, {"/etc", false}, {"a..b", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPlainName(c.name), c.plain) << c.name;
}

// A new object's track runs from x -1 to x 1 and is moved by linepos, so with linepos x at 1 the
// first point lands on 0. The second object has two faults, an unknown kind and a name with a path
// in it. Each adds an error, but the object is still in the document, so callers must look at
// errors and not at the number of objects.
TEST(MapConfigFile, SourceFormDefaultsToNewObjectValues) {
    std::vector<std::string> errors;
    auto src = nlohmann::json::parse(R"({"objects":[{"kind":"Target","target":true,"objname":"t1","linepos":[1,2]},
                                                     {"kind":"Bogus","objname":"../x"}]})");
    MapDocument doc = FromSource(src, errors);
    ASSERT_EQ(doc.objects.size(), 2u);
    EXPECT_EQ(doc.objects[0].istarger, 1);
    ASSERT_EQ(doc.objects[0].vec.size(), 2u);
    EXPECT_FLOAT_EQ(doc.objects[0].vec[0].x, 0.0f);  // linepos moved by -1 along x
    EXPECT_EQ(errors.size(), 2u);
}
