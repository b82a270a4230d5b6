/*
 * Checks how guns are bought and given, and what an unlock sets off: analytics events, achievement
 * tips and the share panel. The fixture builds small tables as text and loads them before
 * GameArchives::Init, so prices and thresholds are known in full. The tests set balances or video
 * counts, call UnlockModel and read the outcome from the balances, the stored keys, the sent
 * events and the log. UnlockModel has two forms: a bool asks or pays the price, an int unlocks
 * without payment.
 */
#include <gtest/gtest.h>

#include "ArchiveTest.h"
#include "archive/ArchivePlatform.h"
#include "engine/services/Social.h"
#include "framework/tables/AchievementTemplate.h"
#include "framework/tables/ConfigManager.h"
#include "framework/tables/ExpTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/StringTemplate.h"

namespace {

using engine::PlayerPrefs;

// A gun row: key, currency type, gold price, videos needed, gem price.
std::string Gun(const std::string& key, int type, int price = 0, int videos = 0, int gems = 0) {
    // The columns not set below hold "0", so they still read as numbers.
    std::vector<std::string> c(27, "0");
    c[0] = key;
    c[7] = std::to_string(type);
    c[8] = std::to_string(price);
    c[9] = std::to_string(videos);
    c[10] = std::to_string(gems);
    // This column comes back as the name in the unlockGun event.
    c[20] = "Bullet" + key;
    std::string row;
    // The separator goes in front of each field once the row has text, so the first field, the
    // key, must not be empty or its separator would be lost.
    for (auto& v : c) row += (row.empty() ? "" : "%^%") + v;
    return row;
}

// Joins rows with their own separator and puts none at the end. As with the fields of a gun, the
// first row must not be empty.
std::string Rows(const std::vector<std::string>& rows) {
    std::string text;
    for (auto& r : rows) text += (text.empty() ? "" : "%-%") + r;
    return text;
}

class ArchiveGuns : public ArchiveTest {
protected:
    // The order matters: the tables are filled after ConfigManager::Initialize and before
    // GameArchives::Init, so that Init and all later lookups find these rows.
    void SetUp() override {
        ArchiveTest::SetUp();
        ConfigManager::Initialize();
        // Type 1 is paid in gold, 2 in watched videos and 3 in gems; the other types cannot be
        // bought. Gun 1003 is the only one for videos, while 1002 and 1013 both cost gold, which
        // the tests of the "all guns" keys rely on.
        SkinTemplate::SetSerializeCsv(Rows({Gun("1001", 4), Gun("1002", 1, 100), Gun("1003", 2, 0, 3),
                                            Gun("1004", 3, 0, 0, 20), Gun("1005", 5), Gun("1006", 6),
                                            Gun("1013", 1, 500)}));
        // The names are keys into the string table filled next, so a tip for arms01 is logged as
        // "Armourer".
        AchievementTemplate::SetSerializeCsv(Rows({"arms01%^%icon_arms%^%%^%%^%@2001%^%%^%1%^%0%^%0",
                                                   "Collector01%^%icon_col%^%%^%%^%@2002%^%%^%1%^%0%^%0",
                                                   "gameStart01%^%icon_start%^%%^%%^%@2003%^%%^%1%^%0%^%0"}));
        StringTemplate::SetSerializeCsv(Rows({"@2001%^%Armourer", "@2002%^%Collector", "@2003%^%Welcome"}));
        // The fourth and fifth columns are the experience at which a level starts and ends: 0 to
        // 10, 10 to 30, 30 to 60 and 60 to 100.
        ExpTemplate::SetSerializeCsv(Rows({"1%^%1%^%0%^%10%^%%^%", "2%^%2%^%10%^%30%^%%^%",
                                           "3%^%3%^%30%^%60%^%%^%", "4%^%4%^%60%^%100%^%%^%"}));
        GameArchives::Init();
    }
    // Counts the unlockGun events whose parameter text begins with this gun's key. An event may
    // carry no parameters, so that is tested before they are read.
    static int Unlocks(const std::string& key) {
        int n = 0;
        for (auto& e : engine::Analytics::Sent())
            if (e.name == "unlockGun" && e.parameters && engine::ParamsText(*e.parameters).find("key:" + key) == 0) ++n;
        return n;
    }
};

TEST_F(ArchiveGuns, PurchaseByCurrencyType) {
    struct Case {
        const char* key;
        int gold, gems, videos;
        bool canBuy;
        int goldAfter, gemsAfter;
    };
    const Case cases[] = {
        {"1002", 100, 0, 0, true, 0, 0},    // gold, exactly the price
        {"1002", 99, 0, 0, false, 99, 0},
        {"1004", 0, 20, 0, true, 0, 0},     // gems
        {"1004", 500, 19, 0, false, 500, 19},
        {"1003", 0, 0, 3, true, 0, 0},      // videos: nothing more to pay
        {"1003", 0, 0, 2, false, 0, 0},
        {"1001", 999, 999, 9, false, 999, 999},  // types 4, 5, 6 are never bought
        {"1005", 999, 999, 9, false, 999, 999},
        {"1006", 999, 999, 9, false, 999, 999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " gold " + std::to_string(c.gold));
        // Several cases share a gun, so a purchase made by an earlier case has to be forgotten
        // first. This also locks gun 1001, which Init had unlocked.
        PlayerPrefs::DeleteKey(std::string("GA-Unlock-") + c.key);
        GameArchives::SetGoldCount(c.gold);
        GameArchives::SetGemCount(c.gems);
        PlayerPrefs::SetInt(std::string("GA-AdsTimes") + c.key, c.videos);

        // With false the call answers whether the gun can be bought and must leave the balance and
        // the unlock key untouched.
        EXPECT_EQ(GameArchives::UnlockModel(c.key, false), c.canBuy);  // only asks
        EXPECT_EQ(GameArchives::GoldCount(), c.gold);
        EXPECT_FALSE(PlayerPrefs::HasKey(std::string("GA-Unlock-") + c.key));

        EXPECT_EQ(GameArchives::UnlockModel(c.key, true), c.canBuy);
        EXPECT_EQ(GameArchives::GoldCount(), c.goldAfter);
        EXPECT_EQ(GameArchives::GemCount(), c.gemsAfter);
        // Watched videos are a condition and not a currency: the count stays at 3 after the
        // purchase.
        EXPECT_EQ(PlayerPrefs::GetInt(std::string("GA-AdsTimes") + c.key), c.videos);
        EXPECT_EQ(GameArchives::IsUnlockModel(c.key), c.canBuy);
    }
    EXPECT_FALSE(PlayerPrefs::HasKey("GA-Unlock-1006"));
}

// The paid unlock reports "from:0"; the second call passes an int. Unlocking a gun again sends its
// event again, but the stored share key keeps the panel from opening twice.
TEST_F(ArchiveGuns, UnlockSendsItsEventAndOpensTheShareOnce) {
    GameArchives::SetGoldCount(100);
    ASSERT_TRUE(GameArchives::UnlockModel("1002", true));
    EXPECT_EQ(Unlocks("1002"), 1);
    EXPECT_EQ(engine::ParamsText(*engine::Analytics::Sent().back().parameters).find("key:1002 name:Bullet1002 from:0"),
              0u);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-Share-1002"), 1);
    EXPECT_EQ(log.Count("open the panel of gun 1002"), 1);
    GameArchives::UnlockModel("1002", 7);  // again: no second share panel
    EXPECT_EQ(log.Count("open the panel of gun 1002"), 1);
    EXPECT_EQ(Unlocks("1002"), 2);
}

TEST_F(ArchiveGuns, CollectorTipAndAllGunEvents) {
    ArchivePlatform::SetLeaderboardSupported(true);
    // The default gun 1001 is counted already, so 1003 makes two and 1004 makes three, the number
    // that brings the Collector tip.
    EXPECT_EQ(PlayerPrefs::GetInt("GA-UnlockGunCount"), 1);
    // The 0 selects the int form, which unlocks without payment. Writing false here would only ask
    // and unlock nothing.
    GameArchives::UnlockModel("1003", 0);
    EXPECT_FALSE(log.Contains("Collector"));
    GameArchives::UnlockModel("1004", 0);  // the third gun
    EXPECT_EQ(log.Count("Top tip icon_col Collector"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-ReachModel_3"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("unlockAllAdsGun"), 1);  // the only video gun
    EXPECT_FALSE(PlayerPrefs::HasKey("unlockAllGoldGun"));
    // These four complete the seven guns of the table. The further check by UnclokReach must not
    // send the "all guns" event or show the Collector tip a second time.
    for (const char* key : {"1002", "1005", "1006", "1013"}) GameArchives::UnlockModel(key, 0);
    GameArchives::UnclokReach();
    int allGun = 0;
    for (auto& e : engine::Analytics::Sent()) allGun += e.name == "unlockAllGun";
    EXPECT_EQ(allGun, 1);
    EXPECT_EQ(PlayerPrefs::GetInt("unlockAllGoldGun"), 1);
    EXPECT_EQ(log.Count("Top tip icon_col"), 1);
}

// The player has no gold for the price of 500, so both attempts fail, yet the first one shows the
// tip. The stored unlockGun_arms01 key keeps the second from repeating it.
TEST_F(ArchiveGuns, ShopAttemptOfGun1013ShowsItsTipEvenWhenTooPoor) {
    ArchivePlatform::SetLeaderboardSupported(true);
    EXPECT_FALSE(GameArchives::UnlockModel("1013", true));
    EXPECT_FALSE(GameArchives::UnlockModel("1013", true));
    EXPECT_EQ(log.Count("Top tip icon_arms Armourer"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("unlockGun_arms01"), 1);
}

TEST_F(ArchiveGuns, LoginTipWaitsForASignedInUser) {
    ArchivePlatform::SetLeaderboardSupported(true);
    Frames(2);
    EXPECT_FALSE(log.Contains("Top tip icon_start"));
    engine::Social::SetAuthenticated(true);
    // Signing in does not show the tip by itself; enough frames must pass for the waiting loop to
    // look again.
    Frames(301);  // the loop looks every 5 s
    EXPECT_EQ(log.Count("Top tip icon_start Welcome"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-ReachgameStart01"), 1);
}

// AddExp returns how many levels were gained. With 5 points the first level is half done, 5 of 10.
// With 45 the bounds 10 and 30 are passed, which gives 2, and progress counts from the start of
// level 3: (45 - 30) / (60 - 30) = 0.5.
TEST_F(ArchiveGuns, ExperienceLevels) {
    EXPECT_EQ(GameArchives::PlayerExpTemp()->Level, 1);
    EXPECT_FLOAT_EQ(GameArchives::GetExpProgress(), 0.0f);
    EXPECT_EQ(GameArchives::AddExp(5), 0);
    EXPECT_FLOAT_EQ(GameArchives::GetExpProgress(), 0.5f);
    EXPECT_EQ(GameArchives::AddExp(40), 2);  // 45: past levels 1 and 2
    EXPECT_EQ(GameArchives::PlayerExpTemp()->Level, 3);
    EXPECT_FLOAT_EQ(GameArchives::GetExpProgress(), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-PlayerExp"), 45);
}

}  // namespace
