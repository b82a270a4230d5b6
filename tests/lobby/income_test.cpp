// Silver: the income tick under the boosts, the buy button's offer and price, the three ways of
// buying a gun, boosts extended, and silver earned while away.
#include <gtest/gtest.h>

#include <set>

#include "archive/GameArchives.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "gameplay/objects/RawImageMove.h"
#include "lobby/ParkingPlayerPrefs.h"
#include "panels/GemFlyPanel.h"
#include "panels/PopupTipsPanel.h"
#include "LobbyTest.h"

namespace {

namespace LocalClock = engine::LocalClock;
using Parking::ParkingPlayerPrefs;

// Checks silver arithmetic by calling the lobby's own steps directly, such as the income tick, the
// price draw and the purchase, instead of waiting for their timers. Boosts are stored as end times
// and the lobby keeps its own copy of their effect, so after changing one a test has to call the
// update before it reads or earns. Purchases are judged by the committed board and money, which
// must change together or not at all. Preferences the lobby reads while opening are set before
// Open.
class LobbyIncome : public LobbyTest {
protected:
    static double Now() { return LocalClock::NowSeconds(); }
    void FillBoard() {
        // Guns already on the board stay as they are; just the empty places get one.
        for (int i = 0; i < static_cast<int>(lobby->parkingManager->places.size()); ++i)
            if (!Gun(i)) Spawn(1, i);
    }
};

TEST_F(LobbyIncome, EachTickPaysFourSecondsOfTheBoardUnderItsBoosts) {
    struct Case { bool x2, x5; float paid; };
    Open();
    Spawn(1, 0), Spawn(1, 1);  // 5 silver a second each
    ASSERT_FLOAT_EQ(lobby->EarningsSpeed, 10);
    // A tick pays 10 silver times 4 s = 40, and the boosts multiply: 40 times 2 times 5 = 400 with
    // both.
    for (const Case& c : {Case{false, false, 40}, Case{true, false, 80}, Case{false, true, 200}, Case{true, true, 400}}) {
        SCOPED_TRACE(std::to_string(c.x2) + std::to_string(c.x5));
        ParkingPlayerPrefs::SetActionTime("speed_x2", c.x2 ? Now() + 100 : 0);
        ParkingPlayerPrefs::SetActionTime("gaingold_x5", c.x5 ? Now() + 100 : 0);
        // Both updates are needed before the tick: one takes up the x5 income, the other the x2
        // speed, from the end times just stored.
        lobby->UpdateGainValue();
        lobby->UpdateTime();
        SetSilver(0);
        lobby->EarningPerSecond();
        EXPECT_EQ(Silver(), SilverOf(c.paid));
        EXPECT_EQ(Find("sys_particleSystem")->activeSelf(), c.x5);
        EXPECT_EQ(Find("sys_AddSpeed")->activeSelf(), c.x2);
    }
}

TEST_F(LobbyIncome, TheBoostCountdownShowsMinutesAndSecondsAndStopsAtTheEnd) {
    // Stored before Open, so the lobby has to pick up a boost that is already running; 3725 s are
    // 1 h, 2 min and 5 s.
    ParkingPlayerPrefs::SetActionTime("speed_x2", Now() + 3725);
    Open();
    EXPECT_EQ(lobby->speedUpTime, "1:02:05") << "past an hour the hours show";
    EXPECT_EQ(lobby->tx_SpeedUp->text(), "1:02:05");
    EXPECT_TRUE(lobby->IsGainSpeed);
    EXPECT_FLOAT_EQ(lobby->planeBgMove->VerticalSpeed, 1.0f);
    EXPECT_TRUE(Find("sys_AddSpeed")->activeSelf());
    // The values sit on both sides of the hour, where the format changes, and check that minutes
    // and seconds keep two digits while the hour has no leading zero.
    const std::pair<double, const char*> times[] = {
        {3600, "1:00:00"}, {3599, "59:59"}, {125, "02:05"}, {9 * 3600 + 59, "9:00:59"}, {36000, "10:00:00"}};
    for (const auto& [left, text] : times) {
        ParkingPlayerPrefs::SetActionTime("speed_x2", Now() + left);
        lobby->UpdateTime();
        EXPECT_EQ(lobby->speedUpTime, text) << left;
    }
    LocalClock::Advance(36000);
    // Just over a second, so the countdown, which runs once a second, sees that the boost is over.
    Frames(61);
    EXPECT_FALSE(lobby->IsGainSpeed);
    EXPECT_EQ(lobby->speedUpTime, "00:00");
    EXPECT_FLOAT_EQ(lobby->planeBgMove->VerticalSpeed, 0.2f);
    EXPECT_FALSE(Find("sys_AddSpeed")->activeSelf());
    // The countdown has to cancel its own repeating call once nothing is left to count.
    EXPECT_FALSE(lobby->IsInvoking("UpdateTime"));
}

TEST_F(LobbyIncome, ABoostIsExtendedFromTheLaterOfNowAndItsEnd) {
    // A running boost keeps its 30 s and adds 150; the one below ended 500 s ago and starts from
    // now, or the 60 s would lie in the past.
    ParkingPlayerPrefs::SetActionTime("speed_x2", Now() + 30);
    ParkingController::ExtendBoost("speed_x2", 150);
    EXPECT_DOUBLE_EQ(ParkingPlayerPrefs::GetActionTime("speed_x2"), Now() + 180);
    ParkingPlayerPrefs::SetActionTime("gaingold_x5", Now() - 500);
    ParkingController::ExtendBoost("gaingold_x5", 60);
    EXPECT_DOUBLE_EQ(ParkingPlayerPrefs::GetActionTime("gaingold_x5"), Now() + 60);
}

TEST_F(LobbyIncome, TheBuyButtonOffersGunsFourLevelsBelowTheHighest) {
    Open();
    struct Case { int highest; std::set<int> offered; };
    CPlayerPrefs::SetInt("plane_shop_times_1", 41);
    CPlayerPrefs::SetInt("plane_shop_times_2", 26);
    CPlayerPrefs::SetInt("plane_shop_times_3", 25);
    // A highest of 9 allows up to 9 - 4 = 5. Levels 1 and 2, bought 41 and 26 times, are no longer
    // offered, while level 3 at 25 still is. A highest of 4 would give 0, so level 1 is offered
    // however often it was bought.
    for (const Case& c : {Case{4, {1}}, Case{9, {3, 4, 5}}}) {
        CPlayerPrefs::SetInt("unlocked_plane", c.highest);
        std::set<int> offered;
        // Each update draws anew; 200 draws are enough to meet each level on offer.
        for (int i = 0; i < 200; ++i) {
            lobby->UpdatePrice();
            offered.insert(lobby->BuySkin()->Level);
        }
        EXPECT_EQ(offered, c.offered) << c.highest;
    }
}

TEST_F(LobbyIncome, ADiscountIsTakenOffTheStoredPrice) {
    CPlayerPrefs::SetString("plane_price_1", "1000");
    // Set before Open, as the lobby works out its discount on opening: 1000 less 2 % is 980 on
    // both labels.
    ParkingPlayerPrefs::SetGainLevel(2002, 2);  // the first discount level: 2 %
    Open();
    EXPECT_FLOAT_EQ(lobby->Discount, 2);
    EXPECT_EQ(Find("tx_buyPrice")->GetComponent<engine::Text>()->text(), "980");
    EXPECT_EQ(Find("tx_guidePrice")->GetComponent<engine::Text>()->text(), "980");
}

TEST_F(LobbyIncome, BuyingWithTheExactPriceLeavesNothingAndCommitsGunAndSilverTogether) {
    Open();
    SetSilver(100);
    auto* buy = Find("btn_buy")->GetComponent<engine::Button>();
    // SetSilver changes the amount behind the button's back, so the button has to be refreshed
    // before it is read.
    lobby->UpdateBugBtn();
    EXPECT_TRUE(buy->interactable());
    lobby->OnBuyClick();
    EXPECT_EQ(LevelAt(0), 1);
    EXPECT_EQ(Committed("silver"), SilverOf(0));
    EXPECT_EQ(Committed("saved_list_planes"), R"({"listPlanes":[{"level":1,"parkingIndex":0}],"listBoxes":[],"listCaches":[]})");
    EXPECT_EQ(Committed("plane_shop_times_1"), "1");
    // After a purchase the button goes off without a further call, since no silver is left for the
    // next gun.
    EXPECT_FALSE(buy->interactable());
}

TEST_F(LobbyIncome, ARefusedPurchaseSpendsNothingAndTheTutorialStillCountsIt) {
    struct Case { const char* name; float silver; bool full; const char* toast; };
    Open();
    int presses = 0;
    // 99 is one short of the price, and a million rules out silver as the reason in the second
    // case. The full board comes last because its guns stay for whatever follows.
    for (const Case& c : {Case{"too little silver", 99, false, "@1203"}, Case{"full board", 1e6f, true, "@1205"}}) {
        SCOPED_TRACE(c.name);
        if (c.full) FillBoard();
        SetSilver(c.silver);
        SkinTemplate* offer = lobby->BuySkin();
        const std::string board = lobby->BuildSaveObject().ToJson();
        lobby->OnBuyClick();
        EXPECT_EQ(Toast(), TextOf(c.toast));
        EXPECT_EQ(Silver(), SilverOf(c.silver));
        EXPECT_EQ(lobby->BuildSaveObject().ToJson(), board);
        EXPECT_EQ(lobby->BuySkin(), offer);
        EXPECT_EQ(ParkingPlayerPrefs::GetShopTimes(1), 0);
        // Each press counts for the tutorial, refused or not, while the shop count that bears on
        // the offer stays at 0.
        EXPECT_EQ(ParkingPlayerPrefs::GetBuyedPlane(1), ++presses);
    }
}

TEST_F(LobbyIncome, BuyingForGoldSpendsGoldOnlyWhenThereIsEnough) {
    Open();
    GameArchives::AddGold(30);
    EXPECT_FALSE(lobby->CheckAndSpawnNewPlaneByGold(3, 50, false));
    EXPECT_EQ(GameArchives::GoldCount(), 30);
    EXPECT_TRUE(lobby->CheckAndSpawnNewPlaneByGold(3, 30, false));
    EXPECT_EQ(Committed("GA-GoldCount"), "0");
    EXPECT_EQ(Committed("saved_list_planes"), R"({"listPlanes":[{"level":3,"parkingIndex":0}],"listBoxes":[],"listCaches":[]})");
    // With no silver price stored for level 3, the 441 passed in comes back unchanged; a stored
    // rise would show here.
    EXPECT_FLOAT_EQ(ParkingPlayerPrefs::GetPrice(3, 441, 0), 441) << "gold leaves the silver price alone";
}

// The board earns 10 silver a second; the time away decides how it is paid.
TEST_F(LobbyIncome, SilverEarnedWhileAwayIsPaidOnce) {
    // 299 s at 10 silver make 2990 and are paid without a dialog; from 300 s on the dialog takes
    // over. A negative time puts the stored moment in the future, as after setting the clock back.
    struct Case { const char* name; double away; bool shown; float paid; bool panel; bool dialog; };
    const Case cases[] = {
        {"299 s, lobby shown: the reward panel", 299, true, 2990, true, false},
        {"299 s, lobby hidden: at once", 299, false, 2990, false, false},
        {"300 s: the offline dialog, which pays as it closes", 300, true, 3000, false, true},
        {"a clock set back: nothing", -500, true, 0, false, false},
    };
    // Saved before Open, so the lobby loads two level 1 guns at 5 silver a second each.
    CPlayerPrefs::SetString("saved_list_planes", R"({"listPlanes":[{"level":1,"parkingIndex":0},{"level":1,"parkingIndex":1}]})");
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParkingPlayerPrefs::SetActionTime("offline_earning", Now() - c.away);
        SetSilver(0);
        lobby->SetActivePanel(c.shown);
        lobby->CheckAndShowOfflineEarning();
        Frames(2);
        EXPECT_EQ(Find("OfflineEarnings")->activeSelf(), c.dialog);
        if (c.dialog) {
            // The dialog has only shown the amount so far; the silver comes with its close button.
            EXPECT_EQ(Silver(), SilverOf(0));
            QelUtils::FindComponent<engine::Button>(Find("OfflineEarnings"), "btn_close")->onClick();
            Frames(25);
        }
        EXPECT_EQ(Silver(), SilverOf(c.paid));
        EXPECT_EQ(Find("GemFlyPanel") != nullptr, c.panel);
        // Removed at once, or the next case would find this panel and take it for its own.
        if (engine::SceneObject* panel = Find("GemFlyPanel")) engine::DestroyImmediate(panel);
        if (c.paid > 0) {
            EXPECT_EQ(Committed("offline_earning_time"), CPlayerPrefs::DoubleToString(Now()));
            // The payment stored the present moment, so a second look finds no time away and adds
            // nothing.
            lobby->CheckAndShowOfflineEarning();
            Frames(2);
            EXPECT_EQ(Silver(), SilverOf(c.paid)) << "the same span is not paid again";
        }
    }
}

}  // namespace
