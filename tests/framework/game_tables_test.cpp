// The shipped tables: every table loads cleanly and holds the rows the game relies on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "engine/services/SystemLanguage.h"
#include "framework/tables/AchievementTemplate.h"
#include "framework/tables/ConfigManager.h"
#include "framework/tables/DialTemplate.h"
#include "framework/tables/HellModeTemplate.h"
#include "framework/tables/MapTemplate.h"
#include "framework/tables/MessageTemplate.h"
#include "framework/tables/ModeTemplate.h"
#include "framework/tables/PrivilegeTemplate.h"
#include "framework/tables/SignInTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/SoundTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class FwGameTables : public testing_support::EngineTest {
protected:
    // The language override and the loaded tables outlive a single test, so both are dropped
    // before the base fixture is torn down.
    void TearDown() override {
        SystemLanguage::ClearOverride();
        ConfigManager::Reset();
        EngineTest::TearDown();
    }
    // Sets the language first and then drops the loaded tables, so that the lookups that follow
    // load them for the new language. Rows fetched before the call should not be used after it.
    void LoadLanguage(const char* language) {
        SystemLanguage::SetOverride(language);
        ConfigManager::Reset();
    }
};

// Keys the code asks the string table for.
const char* const kCodeStringKeys[] = {
    "@1004", "@1005", "@1006", "@1008", "@1009", "@1010", "@1011", "@1012", "@1013", "@1014", "@1015", "@1016",
    "@1017", "@1018", "@1019", "@1021", "@1029", "@1033", "@1034", "@1035", "@1036", "@1037", "@1054", "@1056",
    "@1060", "@1103", "@1106", "@1107", "@1108", "@1115", "@1116", "@1117", "@1120", "@1139", "@1140", "@1148",
    "@1149", "@1150", "@1177", "@1179", "@1186", "@1188", "@1190", "@1191", "@1192", "@1203", "@1204", "@1205",
    "@1206", "@1209"};

// Every string key that code or a table names.
std::set<std::string> NamedStringKeys() {
    // The set removes duplicates, since several rows and panels may name the same key.
    std::set<std::string> keys(std::begin(kCodeStringKeys), std::end(kCodeStringKeys));
    for (auto* g : SkinTemplate::Lis()) keys.insert({g->SkinName, g->CurrencyText});
    for (auto* m : ModeTemplate::Lis()) keys.insert(m->ModelName);
    for (auto* a : AchievementTemplate::Lis()) keys.insert({a->AchievementName, a->AchievementInfo});
    for (auto* d : DialTemplate::Lis()) keys.insert(d->Description);
    for (auto* p : PrivilegeTemplate::Lis()) keys.insert({p->Name, p->Description});
    // Labels of the panel templates named "@key" take their text from the table when shown.
    const std::regex label(R"re("name"\s*:\s*"(@[0-9]+)")re");
    // Walks the panel templates and collects the names made up wholly of "@" and digits. For
    // example, "name": "@1004" adds @1004, while a name with letters after the digits does not
    // match.
    for (const auto& file : std::filesystem::recursive_directory_iterator(testing_support::AssetsDir() / "UI" / "Prefabs")) {
        // The recursive walk also yields the folders themselves, which can't be read as text.
        if (!file.is_regular_file()) continue;
        std::ifstream in(file.path());
        // Must stay alive and unchanged during the loop below, because the regex matches point
        // into this string.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator m(text.begin(), text.end(), label), end; m != end; ++m) keys.insert((*m)[1]);
    }
    return keys;
}

TEST_F(FwGameTables, EveryNamedStringExistsInAllThreeLanguages) {
    for (const char* language : {"English", "ChineseSimplified", "ChineseTraditional"}) {
        LoadLanguage(language);
        // The keys are gathered anew for each language, so a table that names other keys in one
        // language is checked against that language's strings.
        for (const std::string& key : NamedStringKeys()) {
            StringTemplate* row = StringTemplate::Tem(key);
            // Stops the test at the first missing key, because the next check reads through the
            // pointer.
            ASSERT_NE(row, nullptr) << language << " lacks " << key;
            EXPECT_FALSE(row->text.empty()) << language << " " << key;
        }
        for (auto* m : MessageTemplate::Lis())
            for (auto* text : m->textList) EXPECT_NE(text, nullptr) << language << " message " << m->key;
        // The log is not cleared between languages, so a complaint while loading English also
        // fails the two that follow.
        EXPECT_FALSE(log.Contains("Config")) << language;
    }
}

// Relies on the order of the rows: the first must have key "1001" and level 1, the second "1002"
// and level 2, and so on without gaps. Inserting a gun in the middle means renumbering all rows
// after it.
TEST_F(FwGameTables, GunsCoverEveryLevelAndCurrency) {
    std::set<int> currencies;
    int level = 0;
    for (auto* g : SkinTemplate::Lis()) {
        ++level;
        EXPECT_EQ(g->key, std::to_string(1000 + level));
        EXPECT_EQ(g->Level, level);
        EXPECT_GT(g->FiringRate, 0);
        EXPECT_GT(g->IntervalTime, 0);
        EXPECT_GT(g->Zoom, 0.0f);
        EXPECT_NE(SoundTemplate::Tem(g->Sound), nullptr) << g->Sound;
        EXPECT_NE(SoundTemplate::Tem(g->TargetSound), nullptr) << g->TargetSound;
        // Fails if either model name is empty, not only when both are.
        EXPECT_FALSE(g->WeaponModel.empty() || g->BulletModel.empty());
        EXPECT_NE(g->Earning.find('^'), std::string::npos);
        currencies.insert(g->CurrencyType);
    }
    EXPECT_GE(level, 40);
    // Compares whole sets, so each currency from 1 to 6 needs at least one gun and no other number
    // may appear.
    EXPECT_EQ(currencies, (std::set<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(FwGameTables, ModesMapsMessagesAndSounds) {
    for (const char* key : {"1001", "1002", "1003"}) EXPECT_NE(ModeTemplate::Tem(key), nullptr) << key;
    for (int index = 1; index <= 255; ++index) {
        MapTemplate* row = MapTemplate::Tem(index);
        ASSERT_NE(row, nullptr) << index;
        EXPECT_EQ(row->MapIndex, index);
        // Groups repeat every five maps: index 1 gives 0, 5 gives 4, 6 gives 0 again and 255 gives
        // 4.
        EXPECT_EQ(row->MapGroup, (index - 1) % 5);
    }
    // The row must exist before the next line reads its field.
    ASSERT_NE(MapTemplate::Tem("1180"), nullptr);
    EXPECT_EQ(MapTemplate::Tem("1180")->GameStartManage, "3");
    EXPECT_FALSE(HellModeTemplate::Lis().empty());
    for (const char* key : {"notify:nextday", "notify:thirdday", "notify:fourthday"})
        EXPECT_NE(MessageTemplate::Tem(key), nullptr) << key;
    // Fifteen consecutive sign-in rows, looked up by number.
    for (int level = 1001; level <= 1015; ++level) EXPECT_NE(SignInTemplate::Tem(level), nullptr);
    // Names are looked up exactly as written here, with their mixed capitals and the space in
    // "Count Down".
    const char* sounds[] = {"2001", "click", "selection", "mod", "Shop", "Award", "LevelUp", "Turntable", "gift01",
                            "gift02", "Silver_Collect", "Gold_Collect", "goldD", "Count Down", "ouch0", "bossStart",
                            "luckyStart", "luckyEnd", "carnival", "hhhhh", "yyy", "target", "Metal", "pigS", "rain",
                            "bossEnd1", "bossEnd6", "pigHit1", "pigHit2", "pigHit3"};
    for (const char* key : sounds) EXPECT_NE(SoundTemplate::Tem(key), nullptr) << key;
}

}  // namespace
