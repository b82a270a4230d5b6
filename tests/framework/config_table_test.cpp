/*
 * Checks how table text becomes typed records and how those are found by key, listed, and chosen
 * by language. In that text %-% parts rows, %^% parts columns and a colon joins the parts of a
 * key. Tables are shared static state: SetSerializeCsv replaces the rows of one table, and
 * ConfigManager::Reset in TearDown keeps them from reaching the next test. The language tests read
 * the real tables, so they set the language first and reset afterwards to have them loaded again.
 */
#include <gtest/gtest.h>

#include "engine/services/SystemLanguage.h"
#include "framework/NumberText.h"
#include "framework/QelUtils.h"
#include "framework/tables/ConfigManager.h"
#include "framework/tables/MessageTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/SoundTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// Every table text set by hand; the loaded flag kept so nothing reloads the assets.
class FwConfig : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ConfigManager::Initialize();
    }
    void TearDown() override {
        ConfigManager::Reset();
        EngineTest::TearDown();
    }
};

// Number and text arguments reach the same keys, and several arguments are joined: Tem(3, 2) looks
// for "3:2". A part of a key is not enough, so Tem(3) gives null.
TEST_F(FwConfig, TemFindsJoinedKeys) {
    StringTemplate::SetSerializeCsv("1%^%a%-%2%^%b%-%3:2%^%c");
    ASSERT_NE(StringTemplate::Tem(1), nullptr);
    EXPECT_EQ(StringTemplate::Tem(1)->text, "a");
    EXPECT_EQ(StringTemplate::Tem("2")->text, "b");
    EXPECT_EQ(StringTemplate::Tem(3, 2)->text, "c");
    EXPECT_EQ(StringTemplate::Tem(3), nullptr);
    EXPECT_EQ(StringTemplate::Dic().size(), 3u);
}

TEST_F(FwConfig, LisKeepsTableOrderAndWholeKeyParts) {
    StringTemplate::SetSerializeCsv("1:1%^%a%-%1:2%^%b%-%10:1%^%c%-%1%^%d%-%2:1%^%e");
    auto texts = [](const std::vector<StringTemplate*>& rows) {
        std::string s;
        for (auto* r : rows) s += r->text;
        return s;
    };
    // A row matches when its key is "1" or starts with "1:", so "10:1" stays out. Rows come in
    // table order, which puts the plain "1" last.
    EXPECT_EQ(texts(StringTemplate::Lis(1)), "abd");
    EXPECT_EQ(texts(StringTemplate::Lis()), "abcde");
    EXPECT_EQ(texts(StringTemplate::Lis(1, 2)), "b");
    EXPECT_EQ(texts(StringTemplate::Lis(4)), "");
}

// Spaces and line breaks belong to the key or text they stand in. A row that ends in a column
// separator is complete, with an empty last column.
TEST_F(FwConfig, NothingIsTrimmed) {
    StringTemplate::SetSerializeCsv(" k %^% spaced %-%\nk2%^%");
    ASSERT_NE(StringTemplate::Tem(" k "), nullptr);
    EXPECT_EQ(StringTemplate::Tem(" k ")->text, " spaced ");
    ASSERT_NE(StringTemplate::Tem("\nk2"), nullptr);
    EXPECT_EQ(StringTemplate::Tem("\nk2")->text, "");
}

// A cell that does not parse as a whole gives 0 or false and the row is kept: "12a" is 0, not 12.
// Spaces around a number or a flag are ignored, and "1" does not count as true.
TEST_F(FwConfig, TypedColumnsParseLeniently) {
    SoundTemplate::SetSerializeCsv("a%^%clip%^%12a%^% 0.5 %^% TRUE %-%b%^%clip%^%-1%^%x%^%1");
    EXPECT_FLOAT_EQ(SoundTemplate::Tem("a")->Delay, 0.0f);
    EXPECT_FLOAT_EQ(SoundTemplate::Tem("a")->volume, 0.5f);
    EXPECT_TRUE(SoundTemplate::Tem("a")->IsLoop);
    EXPECT_FLOAT_EQ(SoundTemplate::Tem("b")->Delay, -1.0f);
    EXPECT_FLOAT_EQ(SoundTemplate::Tem("b")->volume, 0.0f);
    EXPECT_FALSE(SoundTemplate::Tem("b")->IsLoop);
}

TEST_F(FwConfig, BadRowsAreSkippedAndLogged) {
    // "short" has one column too few, and the second "1" loses to the first, so "a" stays. The
    // separator at the end adds no row.
    StringTemplate::SetSerializeCsv("1%^%a%-%short%-%1%^%again%-%2%^%b%-%");
    EXPECT_EQ(StringTemplate::Tem(1)->text, "a");
    EXPECT_EQ(StringTemplate::Tem(2)->text, "b");
    EXPECT_EQ(StringTemplate::Dic().size(), 2u);
    EXPECT_TRUE(log.Contains("key 'short'"));
    EXPECT_TRUE(log.Contains("repeats key '1'"));
}

// The list is split at commas and empty items are dropped, so "@1,,@2" gives two strings, the
// first of which is also the row's text. An unknown key still takes a place in the list and leaves
// the text null, so a reader has to allow for null.
TEST_F(FwConfig, MessageRowsListTheirStrings) {
    StringTemplate::SetSerializeCsv("@1%^%one%-%@2%^%two");
    MessageTemplate::SetSerializeCsv("m%^%@1,,@2%-%n%^%@9%-%e%^%");
    auto* m = MessageTemplate::Tem("m");
    ASSERT_EQ(m->textList.size(), 2u);
    EXPECT_EQ(m->text->text, "one");
    EXPECT_EQ(m->textList[1]->text, "two");
    ASSERT_EQ(MessageTemplate::Tem("n")->textList.size(), 1u);
    EXPECT_EQ(MessageTemplate::Tem("n")->text, nullptr);
    EXPECT_TRUE(MessageTemplate::Tem("e")->textList.empty());
}

TEST_F(FwConfig, RecordsSurviveAReparse) {
    StringTemplate::SetSerializeCsv("1%^%a");
    // A pointer taken before a new parse stays readable and keeps its old values; only a fresh
    // lookup sees the new row.
    StringTemplate* held = StringTemplate::Tem(1);
    StringTemplate::SetSerializeCsv("1%^%b");
    EXPECT_EQ(StringTemplate::Tem(1)->text, "b");
    EXPECT_EQ(held->text, "a");
}

// The line starting with # and the empty line are dropped and line ends are removed, \r included,
// while spaces stay. The separator goes between rows only, with none after the last.
TEST(FwConfigText, LinesBecomeRows) {
    EXPECT_EQ(ConfigManager::LinesToTableText("# key%^%text\n1%^%a\r\n\n2%^% b \n"), "1%^%a%-%2%^% b ");
    EXPECT_EQ(ConfigManager::LinesToTableText(""), "");
}

// A system language and the resource names expected for a table with localized versions and for
// one without.
struct LanguageCase {
    const char* system;
    const char* skin;
    const char* sound;
};

class FwConfigLanguage : public testing_support::EngineTest, public ::testing::WithParamInterface<LanguageCase> {
protected:
    void TearDown() override {
        SystemLanguage::ClearOverride();
        ConfigManager::Reset();
        EngineTest::TearDown();
    }
};

TEST_P(FwConfigLanguage, GunAndStringTablesFollowTheLanguage) {
    SystemLanguage::SetOverride(GetParam().system);
    std::string lang = QelUtils::GetLanguage();
    EXPECT_EQ(ConfigManager::ResourceName("SkinTemplate", SkinTemplate::kLocalized, lang), GetParam().skin);
    EXPECT_EQ(ConfigManager::ResourceName("SoundTemplate", SoundTemplate::kLocalized, lang), GetParam().sound);
    // Drops tables loaded for an earlier language, so the lookup below loads the strings for this
    // one.
    ConfigManager::Reset();
    const char* expected = lang == "chinese" ? "金币不足！" : lang == "chinesetraditional" ? "金幣不足！" : "Not enough gold!";
    ASSERT_NE(StringTemplate::Tem("@1019"), nullptr);
    EXPECT_EQ(StringTemplate::Tem("@1019")->text, expected);
}

// French has no tables of its own and shows the fallback: the plain resource names and the English
// text.
INSTANTIATE_TEST_SUITE_P(Cases, FwConfigLanguage,
                         ::testing::Values(LanguageCase{"English", "SkinTemplate", "SoundTemplate"},
                                           LanguageCase{"ChineseSimplified", "SkinTemplate_Chinese", "SoundTemplate"},
                                           LanguageCase{"ChineseTraditional", "SkinTemplate_ChineseTraditional",
                                                        "SoundTemplate"},
                                           LanguageCase{"French", "SkinTemplate", "SoundTemplate"}));

struct ParseCase {
    const char* text;
    int asInt;
    float asFloat;
    bool asBool;
};

// Every text goes through all three parsers, and each takes the whole text or gives its zero
// value. "1e2" is 100 as a float but 0 as an int, a comma is not accepted, and 99999999999 is too
// large for an int and gives 0 instead of wrapping.
TEST(FwNumberText, LenientInvariantParsing) {
    const ParseCase cases[] = {
        {" 12 ", 12, 12.0f, false}, {"+7", 7, 7.0f, false}, {"-3", -3, -3.0f, false}, {"12a", 0, 0.0f, false},
        {"", 0, 0.0f, false},       {"1.5", 0, 1.5f, false}, {"1,5", 0, 0.0f, false}, {"1e2", 0, 100.0f, false},
        {" TRUE ", 0, 0.0f, true},  {"false", 0, 0.0f, false}, {"1", 1, 1.0f, false}, {"nan", 0, 0.0f, false},
        {"99999999999", 0, 99999999999.0f, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberText::ParseInt(c.text), c.asInt) << c.text;
        EXPECT_FLOAT_EQ(NumberText::ParseFloat(c.text), c.asFloat) << c.text;
        EXPECT_EQ(NumberText::ParseBool(c.text), c.asBool) << c.text;
    }
    EXPECT_EQ(NumberText::FormatFloat(1.5f), "1.5");
    // The short form that reads back as the same float, not the longer digits of its stored value.
    EXPECT_EQ(NumberText::FormatFloat(0.1f), "0.1");
    EXPECT_EQ(NumberText::FormatFixed(3.14159, 2), "3.14");
}

}  // namespace
