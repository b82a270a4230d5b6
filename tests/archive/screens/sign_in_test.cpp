// The timed gift chest: its levels and ready times, the countdown, a video that takes two hours
// off, and a gift that pays once however often it is tapped.
#include <gtest/gtest.h>

#include "../ArchiveTest.h"
#include "archive/screens/SignInBtn.h"
#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "framework/tables/ConfigManager.h"
#include "framework/tables/SignInTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "panels/PopupTipsPanel.h"
#include "platform/QelApplicationStandaloneImp.h"
#include "support/CommittedStore.h"

namespace {

namespace LocalClock = engine::LocalClock;
using engine::PlayerPrefs;
using engine::SceneObject;

// Runs the chest button on stored state: a test writes the gift level and ready time first, then
// creates the button with Chest, and moves the clock by hand to make a gift ready.
class GiftChest : public ArchiveTest {
protected:
    void SetUp() override {
        ArchiveTest::SetUp();
        ConfigManager::Reset();  // the game's tables, whatever a test before put in their place
        GameArchives::Init();
        // The flag is read when the platform asks, not here, so a test can turn videos off at any
        // point.
        QelApplicationStandaloneImp::SetCoin([this] { return videoAvailable; });
        canvas = SceneObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }
    void TearDown() override {
        // Replaces the callback that captured this fixture, which would otherwise be left pointing
        // at a destroyed object.
        QelApplicationStandaloneImp::SetCoin([] { return false; });
        ArchiveTest::TearDown();
    }
    // The chest button from its template, started.
    SignInBtn* Chest() {
        SceneObject* obj = QelUtils::InstantiateDump("UI/Prefabs/SignInBtn", canvas);
        // ASSERT_NE can't be used in a function that returns a value, so a failed load is reported
        // here and the null is handled on the next line.
        EXPECT_NE(obj, nullptr);
        chest = obj ? obj->GetComponent<SignInBtn>() : nullptr;
        Frames(1);
        return chest;
    }
    // Seconds until the gift is ready, taken from the store and not from the button, so it works
    // after the button is destroyed. It falls below zero once the time has passed.
    double Left() const { return SignInBtn::StoredReadyTime() - LocalClock::NowSeconds(); }
    std::string Shown() const { return QelUtils::FindComponent<engine::Text>(&chest->gameObject(), "tx_time")->text(); }
    std::string State() const { return chest->GetComponent<engine::Animator>()->currentStateName(); }
    void Tap() { chest->OnClickOpen(); }
    void Wait(double seconds) {
        // The clock jumps in one step; the frames after it, one more than a second's worth, let
        // the button catch up.
        LocalClock::Advance(seconds);
        Frames(61);
    }
    // Opens the ready gift and plays its panel to the end.
    void OpenGift() {
        Tap();
        // A failed ASSERT leaves this helper but not the test that called it, so the caller's
        // later checks still run.
        ASSERT_NE(chest->GiftPanel(), nullptr);
        ASSERT_TRUE(RunUntil([&] { return chest->GiftPanel() == nullptr; }, 600));
    }

    bool videoAvailable = true;
    SceneObject* canvas = nullptr;
    SignInBtn* chest = nullptr;
};

// Part seconds are cut off, so 59.9 reads 00:00:59. 3725 is 1 hour, 2 minutes and 5 seconds; 26
// hours do not roll over into a day, and a negative wait reads as zero.
TEST_F(GiftChest, TheCountdownShowsTotalHours) {
    const std::pair<double, const char*> cases[] = {
        {0, "00:00:00"}, {59.9, "00:00:59"}, {3725, "01:02:05"}, {26 * 3600.0, "26:00:00"}, {-5, "00:00:00"}};
    for (auto [seconds, text] : cases) EXPECT_EQ(SignInBtn::WaitText(seconds), text) << seconds;
}

TEST_F(GiftChest, AFreshPlayerWaitsForTheFirstGift) {
    Chest();
    // DownTime is in minutes, while the stored ready time and the clock are in seconds, hence the
    // factor of 60.
    const double minutes = SignInTemplate::Tem(1001)->DownTime;
    EXPECT_EQ(PlayerPrefs::GetInt("GA-SignLevel"), 1001);
    EXPECT_NEAR(Left(), minutes * 60, 1e-3);
    EXPECT_EQ(State(), "gift01_idle");
    EXPECT_EQ(Shown(), SignInBtn::WaitText(minutes * 60));
    // Stops ten seconds early to see the countdown still running, then waits out the rest to see
    // the chest change to its ready state.
    Wait(minutes * 60 - 10);
    EXPECT_EQ(Shown(), "00:00:10");
    Wait(10);
    EXPECT_EQ(State(), "gift01_idleZ");
    EXPECT_EQ(Shown(), "Open!");
}

TEST_F(GiftChest, AWatchedVideoTakesTwoHoursOff) {
    struct Case {
        double left, after;
    };
    // Two hours off 1.5 hours leaves nothing, so the gift is ready at once; off 5 hours it leaves
    // 3.
    for (Case c : {Case{1.5 * 3600, 0}, Case{5 * 3600, 3 * 3600}}) {
        PlayerPrefs::SetInt("GA-SignLevel", 1003);
        SignInBtn::StoreReadyTime(LocalClock::NowSeconds() + c.left);
        Chest();
        Tap();
        ASSERT_NE(chest->WaitingPanel(), nullptr);
        auto* accelerate = QelUtils::FindComponent<engine::Button>(chest->WaitingPanel(), "btn_accelerate");
        accelerate->onClick();
        Frames(60);
        // The shorter wait may end up below zero, which counts the same as zero here.
        EXPECT_NEAR(std::max(0.0, Left()), c.after, 1.0) << c.left;
        EXPECT_EQ(chest->IsReady(), c.after == 0) << c.left;
        EXPECT_EQ(State(), c.after == 0 ? "gift01_idleZ" : "gift01_idle") << c.left;
        // Removes this round's button, so the next round starts a new one from the values it
        // stores.
        engine::DestroyImmediate(&chest->gameObject());
    }
}

TEST_F(GiftChest, NoVideoTakesNothingOff) {
    videoAvailable = false;
    Chest();
    const double left = Left();
    chest->PlayAds();
    Frames(30);
    // Asks for an unchanged wait, which relies on the test clock standing still while the frames
    // run.
    EXPECT_DOUBLE_EQ(Left(), left);
    PopupTipsPanel* toast = PopupTipsPanel::mPopupTipsPanel.get();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(QelUtils::FindComponent<engine::Text>(&toast->gameObject(), "Text")->text(), StringTemplate::TextOf("@1021"));
}

TEST_F(GiftChest, AVideoWatchedAfterTheChestWentStillCounts) {
    // The reward goes to the store in the video's own report, not in the button's later refresh.
    PlayerPrefs::SetInt("GA-SignLevel", 1002);
    SignInBtn::StoreReadyTime(LocalClock::NowSeconds() + 3 * 3600);
    Chest();
    chest->PlayAds();  // the desktop reports at once; the reward is in the store already
    // Goes before a single frame has run, so the button gets no refresh in which it could store
    // the reward. Three hours less two leaves the 3600 seconds checked below.
    engine::DestroyImmediate(&chest->gameObject());
    Frames(30);
    EXPECT_NEAR(Left(), 3600, 1.0);
}

TEST_F(GiftChest, AGiftPaysOnceAndTheNextOneStartsWaiting) {
    PlayerPrefs::SetInt("GA-SignLevel", 1001);
    SignInBtn::StoreReadyTime(LocalClock::NowSeconds() - 1);
    Chest();
    const SignInTemplate& row = *SignInTemplate::Tem(1001);
    ASSERT_TRUE(chest->IsReady());
    Tap();
    Tap();  // the gift panel is open: nothing more
    ASSERT_NE(chest->GiftPanel(), nullptr);
    // Waits for the moment of payment, not for the panel to close, so the next two calls arrive
    // while the gift panel is still playing.
    ASSERT_TRUE(RunUntil([&] { return !chest->IsReady(); }, 600)) << "the gift panel pays";
    chest->PupupGift();  // its event again: the next gift waits, nothing is paid
    Tap();               // and a tap now opens the waiting panel
    ASSERT_TRUE(RunUntil([&] { return chest->GiftPanel() == nullptr; }, 600));
    Frames(2);
    // Exactly one payment, in spite of the second tap and the repeated event.
    EXPECT_EQ(GameArchives::GoldCount(), row.GoldCount);
    // Opened by the tap made after the payment, when the next gift was already waiting.
    EXPECT_NE(chest->WaitingPanel(), nullptr);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-SignLevel"), 1002);
    EXPECT_NEAR(Left(), SignInTemplate::Tem(1002)->DownTime * 60, 1.0);
    EXPECT_EQ(testing_support::Committed("GA-SignLevel"), "1002") << "stored with the gold it paid";
    EXPECT_EQ(Sent("SignInGift"), 1);
}

// 1015 is the last level, so its gift leaves the level as it is and starts the same wait again. A
// ready time equal to the present already counts as ready.
TEST_F(GiftChest, TheLastGiftRepeats) {
    PlayerPrefs::SetInt("GA-SignLevel", 1015);
    SignInBtn::StoreReadyTime(LocalClock::NowSeconds());
    Chest();
    OpenGift();
    EXPECT_EQ(PlayerPrefs::GetInt("GA-SignLevel"), 1015);
    EXPECT_NEAR(Left(), SignInTemplate::Tem(1015)->DownTime * 60, 1.0);
}

TEST_F(GiftChest, AGiftsGunAlreadyOwnedPaysItsGoldInstead) {
    const SignInTemplate& row = *SignInTemplate::Tem(1005);
    const SkinTemplate& gun = *SkinTemplate::Tem(row.Gun);
    // Marks the gift's gun as owned before the gift opens, so its UnlockGetGold is added to the
    // gift's own gold.
    PlayerPrefs::SetInt("GA-Unlock-" + gun.key, 1);
    PlayerPrefs::SetInt("GA-SignLevel", 1005);
    SignInBtn::StoreReadyTime(LocalClock::NowSeconds());
    Chest();
    OpenGift();
    Frames(2);
    EXPECT_EQ(GameArchives::GoldCount(), row.GoldCount + gun.UnlockGetGold);
}

// The counterpart of the test above: with the gun still locked, the gift unlocks it and pays the
// row's gold with nothing added.
TEST_F(GiftChest, AGiftsNewGunIsUnlocked) {
    const SignInTemplate& row = *SignInTemplate::Tem(1005);
    PlayerPrefs::SetInt("GA-SignLevel", 1005);
    SignInBtn::StoreReadyTime(LocalClock::NowSeconds());
    Chest();
    OpenGift();
    Frames(2);
    EXPECT_TRUE(GameArchives::IsUnlockModel(row.Gun));
    EXPECT_EQ(GameArchives::GoldCount(), row.GoldCount);
}

// Text that can't be read as a time must not leave the player waiting. The chest logs it, treats
// the gift as ready, and opening that gift moves the level on from 1004 to 1005.
TEST_F(GiftChest, AStoredTimeThatIsNotATimeMakesTheGiftReady) {
    PlayerPrefs::SetInt("GA-SignLevel", 1004);
    PlayerPrefs::SetString("GA-SignInTime", "tomorrow");
    Chest();
    EXPECT_TRUE(chest->IsReady());
    EXPECT_TRUE(log.Contains("not a time"));
    OpenGift();
    EXPECT_EQ(PlayerPrefs::GetInt("GA-SignLevel"), 1005);
}

}  // namespace
