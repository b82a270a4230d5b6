// The mode carousel: how each mode is had, choosing by start, gold and videos, and a carousel
// that goes before its choice fires.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "archive/GameArchives.h"
#include "engine/services/PlayerPrefs.h"
#include "framework/TimerManager.h"
#include "framework/tables/ModeTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "framework/ui/PanelManager.h"
#include "panels/ModeSelectionPanel.h"
#include "support/MenuTest.h"

using namespace engine;
using Offer = ModeSelectionPanel::Offer;

namespace {
// The key, name and other columns keep their defaults, so a case in the table below rests on these
// five fields alone. By the case names, currency 3 is the campaign, 2 is Bounty and 1 stands for
// the others.
ModeTemplate Row(int currency, int level, int price, int ads, bool isDefault) {
    ModeTemplate r;
    r.CurrencyType = currency;
    r.Level = level;
    r.Price = price;
    r.AdsTimes = ads;
    r.Default = isDefault;
    return r;
}

// Compares field by field, so a field added to Offer has to be added here or a difference in it
// goes unnoticed. EXPECT_EQ would not find this operator from inside gtest, since it sits in an
// unnamed namespace; the table therefore uses EXPECT_TRUE with a plain ==.
bool operator==(const Offer& a, const Offer& b) {
    return a.level == b.level && a.start == b.start && a.gold == b.gold && a.ads == b.ads &&
           a.goldPrice == b.goldPrice && a.videos == b.videos && a.freeText == b.freeText;
}
}  // namespace

TEST(ModeOffer, HowEachModeIsHadByItsCurrencyAndState) {
    struct Case {
        const char* name;
        ModeTemplate row;
        int opened, level;
        Offer expected;  // level, start, gold, ads, gold price, videos, free text
    };
    // In the Bounty rows price and videos grow by a third of the full 600 and 3 with each earlier
    // play: one play gives 200 and 1, two give 400 and 2, and from there they stop at the row's
    // own values, so five plays still give 600 and 3. The row's level of 10 does not lock Bounty
    // for a level 1 player.
    const Case cases[] = {
        {"campaign level not reached", Row(3, 10, 0, 0, false), 0, 9, {true, false, false, false, 0, 0, false}},
        {"campaign level reached", Row(3, 10, 0, 0, false), 0, 10, {false, true, false, false, 0, 0, false}},
        {"Bounty never played", Row(2, 10, 600, 3, false), 0, 1, {false, false, true, false, 0, 0, true}},
        {"Bounty never played, default", Row(2, 10, 600, 3, true), 0, 1, {false, true, true, false, 0, 0, true}},
        {"Bounty once", Row(2, 10, 600, 3, false), 1, 1, {false, false, true, true, 200, 1, false}},
        {"Bounty twice", Row(2, 10, 600, 3, false), 2, 1, {false, false, true, true, 400, 2, false}},
        {"Bounty five times", Row(2, 10, 600, 3, false), 5, 1, {false, false, true, true, 600, 3, false}},
        {"other, default", Row(1, 0, 100, 2, true), 0, 1, {false, true, false, false, 100, 2, false}},
        {"other, gold", Row(1, 0, 100, 0, false), 0, 1, {false, false, true, false, 100, 0, false}},
        {"other, videos", Row(1, 0, 0, 2, false), 0, 1, {false, false, false, true, 0, 2, false}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(ModeSelectionPanel::OfferFor(c.row, c.opened, c.level) == c.expected) << c.name;
}

namespace {
class ModeCarousel : public testing_support::MenuTest {
protected:
    ModeSelectionPanel* Open() {
        // The handlers are added in the callback given to Create, early enough to hear the first
        // mode being centred: the 1001 case below relies on that without pressing a card.
        panel = PanelManager::Create<ModeSelectionPanel>(
            "UI/Prefabs/ModeSelectionPanel", canvas, ED_1Param<ModeSelectionPanel*>([this](ModeSelectionPanel* p) {
                p->ED_OnClickSelect +=
                    [this](ModeTemplate* m, int from) { chosen.emplace_back(m ? m->key : "", from); };
                p->ED_OnClickCenter += [this](ModeTemplate* m) { centred = m ? m->key : ""; };
                p->ED_OnClickClose += [this] { ++closes; };
            }));
        Frames(2);
        return panel;
    }
    // Presses the card of the mode and lets the list glide it to the centre.
    void Centre(const std::string& key) {
        // Cards are told apart by the name they display, so the key is first turned into its table
        // text. Hidden children are passed over. If no card matches, nothing is pressed and the
        // wait below fails.
        const std::string name = StringTemplate::TextOf(ModeTemplate::Tem(key)->ModelName);
        for (auto& child : Find("Content")->children())
            if (child->activeSelf() && Label("modename", child.get()) == name) {
                Tap("Btn_Select", child.get());
                break;
            }
        // Waits for both the event and the panel's own selection to agree. A failed ASSERT leaves
        // only this helper, and the calling test goes on.
        ASSERT_TRUE(RunUntil([&] { return centred == key && panel->selected() && panel->selected()->key == key; }))
            << key;
        Frames(30);
    }

    // Dangles after a test destroys the panel, until the next Open sets it again.
    ModeSelectionPanel* panel = nullptr;
    // Mode key and the "from" value of each choice: 1 when a video just watched completes the
    // count, 0 for gold or a count already full.
    std::vector<std::pair<std::string, int>> chosen;
    std::string centred;
    int closes = 0;
};
}  // namespace

TEST_F(ModeCarousel, TheCentredModeShowsHowItIsHad) {
    struct Case {
        const char* key;
        int level, opened, watched;
        std::vector<const char*> shown;
        const char* textName;
        std::string text;
    };
    const Case cases[] = {
        {"1001", 9, 0, 0, {"Btn_Start"}, "tx_modelName", StringTemplate::TextOf("@1301")},
        {"1003", 9, 0, 0, {"Btn_Level"}, "tx_level", "9/50"},
        {"1002", 9, 0, 0, {"Btn_Gold"}, "tx_gold", StringTemplate::TextOf("@1037")},
        {"1002", 9, 2, 1, {"Btn_Gold", "Btn_Ads"}, "tx_price", "1/2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.key, " opened ", c.opened));
        // Stored before Open, so that the panel is built from this case's state and not from the
        // previous one's.
        PlayerPrefs::SetInt("GA-LevelIndex", c.level);
        PlayerPrefs::SetInt("GA-OpenBountyMode", c.opened);
        PlayerPrefs::SetInt(Str("GA-ModeAds-", c.key), c.watched);
        centred.clear();
        Open();
        // 1001 is centred by opening alone; the cleared string proves the event came from this
        // panel.
        if (std::string(c.key) != "1001") Centre(c.key);
        EXPECT_EQ(centred, c.key);
        // All four buttons are checked, so one shown beside the expected ones fails too.
        for (const char* button : {"Btn_Start", "Btn_Level", "Btn_Gold", "Btn_Ads"}) {
            const bool want = std::find_if(c.shown.begin(), c.shown.end(),
                                           [&](const char* s) { return std::string(s) == button; }) != c.shown.end();
            EXPECT_EQ(Shown(button, &panel->gameObject()), want) << button;
        }
        EXPECT_EQ(Label(c.textName, &panel->gameObject()), c.text);
        // Centre looks up "Content" without naming a panel, so the old one must be gone before the
        // next case opens.
        DestroyImmediate(&panel->gameObject());
    }
}

TEST_F(ModeCarousel, GoldIsTakenOnceWhenTheChoiceStartsASecondLater) {
    PlayerPrefs::SetInt("GA-OpenBountyMode", 1);  // the second start costs 200
    GameArchives::SetGoldCount(150);
    Open();
    Centre("1002");
    Tap("Btn_Gold");
    EXPECT_EQ(Toast(), StringTemplate::TextOf("@1019"));
    EXPECT_FALSE(panel->isSelecting()) << "too little gold: the player may press again";

    GameArchives::SetGoldCount(250);
    // Only the first press counts. The second gold press, the start and the close all fall into
    // the wait and must do nothing.
    Tap("Btn_Gold");
    Tap("Btn_Gold");
    Tap("Btn_Start");
    Tap("Btn_Close");
    EXPECT_TRUE(Shown("mask"));
    // Brackets the wait: nothing is chosen after 58 frames, and the choice has come by 62.
    Frames(58);
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(GameArchives::GoldCount(), 250) << "the gold goes with the start it pays for";
    Frames(4);
    EXPECT_EQ(chosen, (std::vector<std::pair<std::string, int>>{{"1002", 0}}));
    // 250 less a single price of 200.
    EXPECT_EQ(GameArchives::GoldCount(), 50);
    EXPECT_EQ(closes, 0) << "no close while a paid choice waits";
}

TEST_F(ModeCarousel, VideosCountTowardTheModeAndTheLastOneChoosesAtOnce) {
    PlayerPrefs::SetInt("GA-OpenBountyMode", 2);  // two videos needed
    Open();
    Centre("1002");
    Tap("Btn_Ads");
    Tap("Btn_Ads");  // the first video's reward is still to come: no second video
    Frames(30);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-ModeAds-1002"), 1);
    EXPECT_EQ(Label("tx_price"), "1/2");
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(Param("rewardedVideo", "from"), Text("model"));
    EXPECT_EQ(Param("rewardedVideo", "skinkey"), Text("1002"));

    // The second video brings the count from 1 to the 2 needed. The choice comes within 30 frames,
    // without the wait a gold start has, and the count goes back to zero for the next round.
    Tap("Btn_Ads");
    Frames(30);
    EXPECT_EQ(chosen, (std::vector<std::pair<std::string, int>>{{"1002", 1}}));
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(PlayerPrefs::GetInt("GA-ModeAds-1002", -1), 0);
    // Three presses so far, but the one ignored while a reward was pending sends nothing.
    EXPECT_EQ(Sent("Ads_BountyMode"), 2);
    EXPECT_EQ(Sent("rewardedVideo"), 2);
    Tap("Btn_Ads");
    // Longer than the wait of a gold start, so a delayed second choice would show up too.
    Frames(70);
    EXPECT_EQ(chosen.size(), 1u) << "chosen: nothing more starts";
}

TEST_F(ModeCarousel, AFullVideoCountChoosesWithoutAVideoAndNoVideoCountsNothing) {
    PlayerPrefs::SetInt("GA-OpenBountyMode", 2);
    videoAvailable = false;
    Open();
    Centre("1002");
    Tap("Btn_Ads");
    Frames(30);
    EXPECT_EQ(Toast(), StringTemplate::TextOf("@1021"));
    EXPECT_EQ(PlayerPrefs::GetInt("GA-ModeAds-1002"), 0);

    // Written while the panel is open, so the press has to go by the stored count. At 2 of 2 it
    // needs no video and takes the delayed path, with "from" 0.
    PlayerPrefs::SetInt("GA-ModeAds-1002", 2);
    Tap("Btn_Ads");
    Frames(62);
    EXPECT_EQ(chosen, (std::vector<std::pair<std::string, int>>{{"1002", 0}}));
    EXPECT_EQ(Sent("rewardedVideo"), 0);
}

TEST_F(ModeCarousel, TheLevelButtonSaysTheLevelNeeded) {
    PlayerPrefs::SetInt("GA-LevelIndex", 9);
    Open();
    Centre("1003");
    Tap("Btn_Level");
    EXPECT_EQ(Toast(), "Reach level 50 to unlock");
    EXPECT_TRUE(chosen.empty());
}

// The wait for a choice dies with the carousel, and a second close is not raised.
TEST_F(ModeCarousel, ACarouselGoneBeforeItsChoiceChoosesNothing) {
    Open();
    Tap("Btn_Close");
    Tap("Btn_Close");
    EXPECT_EQ(closes, 1);
    // Closing only raises the event; the panel stays until its owner destroys it.
    DestroyImmediate(&panel->gameObject());

    Open();
    Tap("Btn_Start");
    TimerManager* timers = Singleton<TimerManager>::Instance();
    // Counted after the press, so it includes the pending choice; destroying the panel must remove
    // exactly that one timer.
    const size_t waiting = timers->scheduledCount();
    DestroyImmediate(&panel->gameObject());
    EXPECT_EQ(timers->scheduledCount(), waiting - 1);
    // Runs past the moment the choice would have fired.
    Frames(70);
    EXPECT_TRUE(chosen.empty());
}
