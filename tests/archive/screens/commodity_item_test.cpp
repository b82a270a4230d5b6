// The gun shop cell: what it shows for each currency type, and buying, unlocking by videos and
// selecting through it, in the gun list's template.
#include <climits>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/screens/CommodityItem.h"
#include "archive/GameArchives.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/ui/Graphic.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "framework/ui/PanelManager.h"
#include "panels/SkinPanel.h"
#include "support/MenuTest.h"

using namespace engine;

namespace {
// Opens the real gun list and borrows its cell for gun 1001, which the tests then point at
// whichever gun they need. Taps go through the list, so a pick travels from the cell to the
// panel's event and on to the player's model.
class ShopCell : public testing_support::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // Comes before the list is created, so that the list opens with 1001 in hand.
        GameArchives::SetPlayerModel("1001");
        list =
            PanelManager::Create<SkinPanel>("UI/Prefabs/SkinPanel", canvas, ED_1Param<SkinPanel*>([this](SkinPanel* p) {
                                                // As the game scene does: the picked gun becomes the player's.
                                                p->ED_OnClickSelectSkin += [this](std::string key) {
                                                    picked.push_back(key);
                                                    GameArchives::SetSelectModel(key);
                                                };
                                            }));
        Frames(2);
        cell = dynamic_cast<CommodityItem*>(list->CellOf("1001"));
        ASSERT_NE(cell, nullptr);
    }
    // Some tests leave another gun in hand, so 1001 is put back before the base class cleans up.
    void TearDown() override {
        GameArchives::SetPlayerModel("1001");
        MenuTest::TearDown();
    }
    // The cell shows `key`.
    SceneObject* Show(const std::string& key) {
        // Puts another gun into the same cell, so references to the cell and its objects stay good
        // from one gun to the next. Gold, gems and unlock flags have to be set before this, as
        // they decide what is shown.
        cell->SetSkinData(SkinTemplate::Tem(key));
        return &cell->gameObject();
    }
    // Collects whichever price buttons are visible, in the fixed order of this array, so a second
    // button shown by mistake fails the comparison too.
    std::vector<std::string> PriceButtons() const {
        std::vector<std::string> out;
        for (const char* b : {"Gold", "Ads", "AdsPrice", "Achievement"})
            if (Shown(b, &cell->gameObject())) out.push_back(b);
        return out;
    }
    std::string Icon() const { return Find("sp_icon", &cell->gameObject())->GetComponent<Image>()->sprite->name; }
public:
    // What the game opens over the list for a new gun (its share card).
    void OpenCard(const SkinTemplate&) { card = SceneObject::Create("card", canvas); }
    SceneObject* card = nullptr;

    SkinPanel* list = nullptr;
    CommodityItem* cell = nullptr;
    // Keys in the order they were picked, so a test can tell one pick from two or from none.
    std::vector<std::string> picked;
};
}  // namespace

// Walks one cell through the currency types. With a price of 400, 400 gold shows the new mark and
// 399 does not, so the limit itself counts as affordable; the gem gun is likewise new at exactly
// 10 gems.
TEST_F(ShopCell, EachCurrencyTypeShowsItsOwnPriceButton) {
    struct Case {
        const char* key;
        int gold, gems, unlocked;
        std::vector<std::string> buttons;
        const char* label;  // the shown button's text, "" for none
        std::string text;
        bool isNew, lockedFrame, equipped;
    };
    const Case cases[] = {
        {"1002", 400, 0, 0, {"Gold"}, "tx_price", "400", true, true, false},  // 1: gold, affordable
        {"1002", 399, 0, 0, {"Gold"}, "tx_price", "400", false, true, false},
        {"1005", 0, 0, 0, {"Ads"}, "tx_ads", "0/1", false, true, false},           // 2: videos
        {"1003", 0, 10, 0, {"AdsPrice"}, "tx_adsprice", "10", true, true, false},  // 3: gems
        {"1001", 0, 0, 0, {}, "", "", false, false, true},                         // 4: owned, in hand
        {"1010", 0, 0, 0, {"Achievement"}, "tx_achievement", StringTemplate::TextOf("@1405"), false, true, false},  // 5
        {"1025", 0, 0, 0, {}, "", "", false, false, false},  // 6: owned
        {"1002", 0, 0, 1, {}, "", "", false, false, false},  // bought
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.key, " gold ", c.gold, " unlocked ", c.unlocked));
        GameArchives::SetGoldCount(c.gold);
        GameArchives::SetGemCount(c.gems);
        // Gun 1001 keeps its flag whatever its column says, because it is the one in hand
        // throughout. The other guns are written with 0 as well, which clears what an earlier case
        // set.
        PlayerPrefs::SetInt(Str("GA-Unlock-", c.key), c.unlocked || std::string(c.key) == "1001");
        SceneObject* shown = Show(c.key);
        EXPECT_EQ(PriceButtons(), c.buttons);
        // Owned guns show no price button, so there is no label to read.
        if (*c.label) {
            EXPECT_EQ(Label(c.label, shown), c.text);
        }
        EXPECT_EQ(Shown("new", shown), c.isNew);
        EXPECT_EQ(Shown("sp_1", shown), c.lockedFrame);
        EXPECT_EQ(Shown("is_equip", shown), c.equipped);
        const std::string icon = SkinTemplate::Tem(c.key)->SkinIcon;
        // A locked gun shows a separate sprite, named after its icon with _locked added.
        EXPECT_EQ(Icon(), GameArchives::IsUnlockModel(c.key) ? icon : icon + "_locked");
    }
}

TEST_F(ShopCell, AGoldGunWithExactlyItsPriceIsBoughtAndEquippedByATapOnItsIcon) {
    GameArchives::SetGoldCount(399);
    SceneObject* shown = Show("1002");
    // One gold short: the tap on the icon gives a message and leaves the gun locked.
    Tap("sp_icon", shown);
    EXPECT_EQ(Toast(), StringTemplate::TextOf("@1019"));
    EXPECT_FALSE(GameArchives::IsUnlockModel("1002"));

    GameArchives::SetGoldCount(400);
    // Shows the same gun again so that the new mark is worked out from the 400 gold.
    cell->UpdateShowData(cell->GetSkinData());
    EXPECT_TRUE(Shown("new", shown)) << "affordable before the tap";
    Tap("sp_icon", shown);
    // 400 less the price of 400 leaves 0, and the same tap also picks the gun.
    EXPECT_EQ(GameArchives::GoldCount(), 0);
    EXPECT_TRUE(GameArchives::IsUnlockModel("1002"));
    EXPECT_EQ(picked, std::vector<std::string>{"1002"});
    Frames(1);
    // From here the check is on the cell that the list itself gives for 1002, not on the one SetUp
    // took for 1001.
    cell = dynamic_cast<CommodityItem*>(list->CellOf("1002"));
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(Shown("is_equip", &cell->gameObject()));
    EXPECT_TRUE(PriceButtons().empty());
}

// A purchase's confetti and coins play just over the list, under the card the new gun opened.
TEST_F(ShopCell, APurchasesEffectsPlayOverTheListAndUnderWhatItOpened) {
    // Kept in a variable so that the same listener can be removed again. It points at this
    // fixture, and the event outlives the test.
    const ED_1Param<const SkinTemplate&>::Listener open(this, &ShopCell::OpenCard);
    GameArchives::ED_OnNewGun() += open;
    GameArchives::SetGoldCount(400);
    Tap("sp_icon", Show("1002"));
    GameArchives::ED_OnNewGun() -= open;
    ASSERT_NE(card, nullptr);
    SceneObject* confetti = Find("Shop/coloured");
    SceneObject* coins = Find("Shop/gold");
    ASSERT_TRUE(confetti && coins);
    // Sibling indexes can be compared only between children of one parent. The order asked for is
    // list, then effects, then card, with later children drawn on top.
    ASSERT_EQ(confetti->parent(), canvas);
    const int listAt = list->gameObject().GetSiblingIndex();
    EXPECT_GT(confetti->GetSiblingIndex(), listAt);
    EXPECT_GT(coins->GetSiblingIndex(), listAt);
    EXPECT_LT(confetti->GetSiblingIndex(), card->GetSiblingIndex());
    EXPECT_LT(coins->GetSiblingIndex(), card->GetSiblingIndex());
}

TEST_F(ShopCell, AVideoGunUnlocksAfterItsLastVideoWithoutChargingAnything) {
    GameArchives::SetGoldCount(50);
    SceneObject* shown = Show("1021");  // three videos
    ASSERT_EQ(SkinTemplate::Tem("1021")->AdsTimes, 3);
    for (const char* after : {"1/3", "2/3"}) {
        Tap("Ads", shown);
        // The tap comes before any frame has run, so the first video's reward is still due and
        // this one must be ignored.
        Tap("Ads", shown);  // while the first one's reward is due nothing more starts
        Frames(30);
        EXPECT_EQ(Label("tx_ads", shown), after);
    }
    // Two of three videos are not enough: nothing is picked until the third is rewarded.
    EXPECT_TRUE(picked.empty());
    Tap("Ads", shown);
    Frames(30);
    EXPECT_TRUE(GameArchives::IsUnlockModel("1021"));
    EXPECT_EQ(picked, std::vector<std::string>{"1021"});
    EXPECT_EQ(PlayerPrefs::GetInt("GA-AdsTimes1021"), 3);
    EXPECT_EQ(GameArchives::GoldCount(), 50);
    // The Ads button was tapped five times, two, two and one, yet just three videos were started
    // and reported.
    EXPECT_EQ(Sent("Ads_shop_1021"), 3);
    EXPECT_EQ(Sent("Ads_shop_All"), 3);
    EXPECT_EQ(Param("rewardedVideo", "from"), Text("shop"));
    EXPECT_EQ(Param("rewardedVideo", "skinkey"), Text("1021"));

    // With no video on offer, the tap gives a message and the stored count stays at 0.
    videoAvailable = false;
    shown = Show("1005");
    Tap("Ads", shown);
    Frames(30);
    EXPECT_EQ(Toast(), StringTemplate::TextOf("@1021"));
    EXPECT_EQ(PlayerPrefs::GetInt("GA-AdsTimes1005"), 0);
}

// Adding one to INT_MAX would overflow a signed int, so the count must stay where it is. It is
// already past the three videos needed, so the gun still unlocks.
TEST_F(ShopCell, AVideoCountAtTheIntLimitStaysThere) {
    PlayerPrefs::SetInt("GA-AdsTimes1021", INT_MAX);
    Tap("Ads", Show("1021"));
    Frames(30);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-AdsTimes1021"), INT_MAX);
    EXPECT_TRUE(GameArchives::IsUnlockModel("1021"));
}

TEST_F(ShopCell, OwnedGunsAreSelectedAndAchievementGunsOnlyTellHowTheyAreWon) {
    Tap("sp_icon", Show("1025"));
    EXPECT_EQ(picked, std::vector<std::string>{"1025"});
    // The pick reaches the player's model through the listener that SetUp adds to the list.
    EXPECT_EQ(GameArchives::PlayerModel(), "1025");
    // Both the icon and the price button are tapped; neither may pick the gun, so picked still
    // holds just 1025 below.
    Tap("sp_icon", Show("1010"));
    Tap("Achievement", Show("1010"));
    EXPECT_EQ(Toast(), StringTemplate::TextOf("@1056"));
    EXPECT_EQ(picked.size(), 1u);
    // One gem short of the price of 10: a message appears and no gems are taken.
    GameArchives::SetGemCount(9);
    Tap("AdsPrice", Show("1003"));
    EXPECT_EQ(Toast(), StringTemplate::TextOf("@1054"));
    EXPECT_EQ(GameArchives::GemCount(), 9);
}
