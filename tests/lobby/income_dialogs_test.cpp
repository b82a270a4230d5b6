// The lobby's income dialogs: the offline earnings with their gold and video offers, the
// speed-up boost and its ceiling, and the income time for gold; and the achievement pop-up.
#include <gtest/gtest.h>

#include "LobbyDialogTest.h"
#include "archive/screens/OfflineEarnings.h"
#include "archive/screens/SpeedUp.h"
#include "archive/screens/TimeProps.h"
#include "framework/ui/UGUISlider.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/tables/StringTemplate.h"
#include "lobby/ParkingPlayerPrefs.h"
#include "panels/PopupTipsPanel.h"

namespace {

namespace LocalClock = engine::LocalClock;
using Parking::ParkingPlayerPrefs;

// Opens each income dialog through the lobby, taps its buttons by name and compares silver, gold
// and boost time with worked-out amounts. Silver is read both from memory and from the committed
// preferences, so a payment that was never saved fails too. Lobby figures such as the earnings
// speed or the boost time are refreshed before a dialog opens, since the dialogs work from them.
// Cases within one test share the lobby, so each sets its own starting amounts or measures against
// the gold it finds.
class IncomeDialogs : public LobbyDialogTest {
protected:
    void SetUp() override {
        LobbyDialogTest::SetUp();
        Open();
    }
    template <typename T>
    T* Dialog(const char* name) { return Find(name)->GetComponent<T>(); }
    // Plays a dialog's close to its end.
    bool Closed(const char* dialog) {
        // The limit keeps a dialog that stays up from hanging the test; the caller then gets false
        // and fails.
        return RunUntil([&] { return !Shown(dialog); }, 120);
    }
    static double Now() { return LocalClock::NowSeconds(); }
};

// Here a video keeps playing until FinishVideo reports its end, which leaves room for taps in
// between; in the other fixture it ends by itself within a few frames.
class IncomeDialogsOnDevice : public LobbyDialogOnDevice {
protected:
    void SetUp() override {
        LobbyDialogOnDevice::SetUp();
        Open();
    }
};

// The amount away is 1000 silver; closing pays it, gold adds two more, a video three more.
TEST_F(IncomeDialogs, OfflineEarningsPayOnceTwiceMoreForGoldThriceMoreForAVideo) {
    // Each amount includes the 1000 paid on closing: gold makes it 1000 + 2000 = 3000 and a video
    // 1000 + 3000 = 4000. Gold costs 1000, so 1500 leaves 500 and 999 is one short.
    struct Case {
        const char* name;
        const char* button;
        int gold;
        float paid;
        int goldLeft;
    };
    const Case cases[] = {
        {"closed", "btn_close", 1500, 1000, 1500},
        {"gold", "Btn_gold", 1500, 3000, 500},
        {"video", "Btn_ads", 0, 4000, 0},
        {"too little gold: only the close pays", "Btn_gold", 999, 1000, 999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSilver(0);
        GameArchives::SetGoldCount(c.gold);
        lobby->ShowOfflineEarnings(1000);
        Frames(40);  // the queued dialog opens at its next look
        ASSERT_TRUE(Find("OfflineEarnings")->activeSelf());
        Tap("OfflineEarnings", c.button);
        Tap("OfflineEarnings", c.button);  // a second tap pays nothing more
        Frames(30);
        // A paid offer closes by itself; after the refused gold tap the dialog is still up and has
        // to be closed by hand.
        if (Find("OfflineEarnings")->activeSelf()) Tap("OfflineEarnings", "btn_close");
        ASSERT_TRUE(Closed("OfflineEarnings"));
        // A tap that reaches the dialog after it has closed must not pay the amount again.
        Tap("OfflineEarnings", "btn_close");
        EXPECT_EQ(Silver(), SilverOf(c.paid));
        EXPECT_EQ(Committed("silver"), SilverOf(c.paid));
        EXPECT_EQ(GameArchives::GoldCount(), c.goldLeft);
        // Paying moves the start of the next time away to now, so the same span cannot be counted
        // twice.
        EXPECT_EQ(Committed("offline_earning_time"), CPlayerPrefs::DoubleToString(Now()));
    }
}

TEST_F(IncomeDialogsOnDevice, AGoldTapWhileTheVideoShowsPaysNothingMore) {
    // Plenty for the gold offer, so untouched gold shows that the running video blocks the tap.
    GameArchives::SetGoldCount(5000);
    SetSilver(0);
    lobby->ShowOfflineEarnings(1000);
    Frames(40);
    Tap("OfflineEarnings", "Btn_ads");
    Tap("OfflineEarnings", "Btn_gold");
    EXPECT_EQ(GameArchives::GoldCount(), 5000);
    FinishVideo(true);
    Frames(30);
    LetClose();
    EXPECT_FALSE(Shown("OfflineEarnings"));
    EXPECT_EQ(Silver(), SilverOf(4000));
}

TEST_F(IncomeDialogs, AnOfflineAmountIsPaidWhenTheGamePausesWithTheDialogUp) {
    SetSilver(0);
    lobby->ShowOfflineEarnings(700);
    Frames(40);
    // The system may end a paused app without another call, so the amount has to be paid and saved
    // here and not left to the closing.
    Find("OfflineEarnings")->GetComponent<OfflineEarnings>()->OnApplicationPause(true);
    EXPECT_EQ(Committed("silver"), SilverOf(700));
    Tap("OfflineEarnings", "btn_close");
    ASSERT_TRUE(Closed("OfflineEarnings"));
    EXPECT_EQ(Silver(), SilverOf(700)) << "paid once";
}

TEST_F(IncomeDialogs, TheSpeedUpTakesAStepWhileThereIsRoomAndNeverPassesTheCeiling) {
    struct Case {
        double left;
        bool taken;
        double after;
    };
    GameArchives::SetGoldCount(10000);
    // A step adds 150 s and is taken if the result is at most 1830: 1680 + 150 just fits, 1681 +
    // 150 = 1831 does not and leaves time and gold alone.
    for (Case c : {Case{0, true, 150}, Case{100, true, 250}, Case{1680, true, 1830}, Case{1681, false, 1681}}) {
        SCOPED_TRACE(c.left);
        // Zero stands for no boost at all, not for one that ends this moment.
        ParkingPlayerPrefs::SetActionTime("speed_x2", c.left ? Now() + c.left : 0);
        lobby->UpdateTime();
        lobby->OnAddSpeedClick();
        Frames(2);
        // Gold carries over from case to case, so the price is checked against what was there
        // before the tap.
        const int gold = GameArchives::GoldCount();
        Tap("SpeedUp", "Btn_gold");
        EXPECT_NEAR(SpeedUp::TimeLeft(), c.after, 0.01);
        EXPECT_EQ(GameArchives::GoldCount(), gold - (c.taken ? SpeedUp::kGoldPrice : 0));
        if (c.taken) {
            EXPECT_TRUE(lobby->IsGainSpeed) << "the lobby's countdown runs";
        } else {
            EXPECT_EQ(Toast(), StringTemplate::TextOf("@1204"));
        }
        // The slider is a share of 1800 s and holds a float; without the cast the exact comparison
        // would fail on the double's extra digits.
        EXPECT_EQ(Find("TimeSlider")->GetComponent<UGUISlider>()->Value, static_cast<float>(lobby->timeSpeedValue / 1800));
        Frames(61);  // the gold button takes taps again after a second
    }
}

// On a device a video takes its time: a gold step can come while it plays.
TEST_F(IncomeDialogsOnDevice, TwoQuickSpeedUpsBothCountAndStayUnderTheCeiling) {
    GameArchives::SetGoldCount(10000);
    ParkingPlayerPrefs::SetActionTime("speed_x2", LocalClock::NowSeconds() + 1600);
    lobby->UpdateTime();
    lobby->OnAddSpeedClick();
    Frames(2);
    Tap("SpeedUp", "Btn_ads");   // room for a step: the video plays
    Tap("SpeedUp", "Btn_gold");  // and a step for gold meanwhile
    // The gold step counts at once: 1600 + 150.
    EXPECT_NEAR(SpeedUp::TimeLeft(), 1750, 0.01);
    FinishVideo(true);
    Frames(30);
    // 1750 + 150 would be 1900; the step was granted when the video began, so it is cut to the
    // ceiling and not refused.
    EXPECT_NEAR(SpeedUp::TimeLeft(), 1830, 0.01) << "the video's step counts and stops at the ceiling";
}

TEST_F(IncomeDialogs, IncomeTimeSellsHoursOfTheBoardForGold) {
    Spawn(1, 0), Spawn(1, 1);  // 10 silver a second
    // The hours are priced in silver by the lobby's earnings speed, which has to know both guns
    // before the dialog opens.
    lobby->UpdateEarningsSpeed();
    GameArchives::SetGoldCount(31000);
    SetSilver(0);
    lobby->OnTimePropsClick();
    Frames(2);
    // Four hours of the board: 10 silver times 14400 s.
    EXPECT_EQ(Find("tx_earnings_1")->GetComponent<engine::Text>()->text(), LargeNumberController::ToText(144000.0f));
    Tap("TimeProps", "Btn_buy_1");
    EXPECT_EQ(Committed("silver"), SilverOf(144000));
    EXPECT_EQ(Committed("GA-GoldCount"), "25500");
    // Costs the 25500 gold left, to the last piece, and pays a full day: 10 times 86400 s is
    // 864000.
    Tap("TimeProps", "Btn_buy_2");  // the dialog stays for another offer
    EXPECT_EQ(GameArchives::GoldCount(), 0);
    EXPECT_EQ(Silver(), SilverOf(144000 + 864000));
    Tap("TimeProps", "Btn_buy_1");
    EXPECT_EQ(Toast(), StringTemplate::TextOf("@1019")) << "short of gold";
    EXPECT_EQ(Silver(), SilverOf(144000 + 864000));
    // The exact price of the first offer, so the tap after closing is refused for no other reason
    // than the closing.
    GameArchives::SetGoldCount(5500);
    Tap("TimeProps", "Btn_Close");
    Tap("TimeProps", "Btn_buy_1");
    EXPECT_EQ(GameArchives::GoldCount(), 5500) << "closing ends buying";
}

// Hours of a board that earns nothing are worth nothing: nothing is sold, and the dialog says why.
TEST_F(IncomeDialogs, IncomeTimeWithoutIncomeTakesNoGold) {
    GameArchives::SetGoldCount(5500);
    SetSilver(0);
    lobby->OnTimePropsClick();
    Frames(2);
    EXPECT_TRUE(Find("TimeProps")->GetComponent<TimeProps>()->tx_noincome->activeInHierarchy());
    for (const char* buy : {"Btn_buy_1", "Btn_buy_2", "Btn_buy_3"})
        EXPECT_FALSE(QelUtils::FindComponent<engine::Button>(Find("TimeProps"), buy)->interactable()) << buy;
    // The tap gets through to the dialog although the button is greyed out, so the purchase itself
    // has to refuse as well and say why.
    Tap("TimeProps", "Btn_buy_1");
    EXPECT_EQ(GameArchives::GoldCount(), 5500);
    EXPECT_EQ(Silver(), SilverOf(0));
    EXPECT_EQ(Toast(), StringTemplate::TextOf("@1938"));
    Tap("TimeProps", "Btn_Close");
    LetClose();
    // One gun is enough income for the offers to be worth something; the dialog is closed and
    // opened again to take up the new speed.
    Spawn(1, 0);
    lobby->UpdateEarningsSpeed();
    lobby->OnTimePropsClick();
    Frames(2);
    EXPECT_FALSE(Find("TimeProps")->GetComponent<TimeProps>()->tx_noincome->activeInHierarchy());
    EXPECT_TRUE(QelUtils::FindComponent<engine::Button>(Find("TimeProps"), "Btn_buy_1")->interactable());
    Tap("TimeProps", "Btn_buy_1");
    EXPECT_EQ(GameArchives::GoldCount(), 0) << "with income the hours are sold";
}

}  // namespace
