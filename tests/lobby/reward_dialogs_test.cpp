// The lobby's reward dialogs: the new gun's gold and the gun it hands over, a lobby level's
// gifts, the extra Bounty game; each paid once, however the taps and the videos come.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/ui/Graphic.h"
#include "framework/tables/ParkingLevelTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "lobby/BountyTimes.h"
#include "lobby/LevelUpBonus.h"
#include "lobby/NewWeapon.h"
#include "lobby/ParkingPlayerPrefs.h"
#include "LobbyDialogTest.h"

namespace {

using engine::SceneObject;
using Parking::ParkingPlayerPrefs;

class LobbyRewards : public LobbyDialogTest {
protected:
    // A gun's row id is 1000 plus its level, so level 3 is looked up as "1003".
    void NewGun(int level) {
        Find("NewWeapon")->GetComponent<NewWeapon>()->OpenPlane(SkinTemplate::Tem(std::to_string(1000 + level)));
    }
    // A lobby level of the test's own making (the table's rows stay as shipped).
    void LevelGifts(int silver, int gold, int places) {
        mLevel.ParkingLevel = 9;
        mLevel.SilverGift = silver;
        mLevel.GoldGift = gold;
        mLevel.PlaceGift = places;
        Find("LevelUpBonus")->GetComponent<LevelUpBonus>()->PopupGiftPanel(&mLevel);
    }
    void OpenBountyOffer() {
        CPlayerPrefs::SetInt("GA-LevelIndex", 10);
        GameArchives::SetBountyTimes(0);
        lobby->OnBountyModeClick();
    }
    // A member and not a local, because the dialog gets its address and is still open after
    // LevelGifts returns.
    ParkingLevelTemplate mLevel;
};

TEST_F(LobbyRewards, TheNewGunPaysFiveHundredOnCloseOrAThousandByVideoAndBecomesThePlayersGun) {
    struct Case { const char* button; int gold; const char* event; };
    int gun = 2;
    GameArchives::SetSelectModel("1001");
    // Each case shows the next gun, first 3 and then 4. Closing pays 500; the video pays 1000,
    // although the label names 500 both times.
    for (const Case& c : {Case{"btn_close", 500, "HC-NewWeaponClose"}, Case{"Btn_ads", 1000, "HC-NewWeaponPlayAds"}}) {
        SCOPED_TRACE(c.button);
        if (!lobby) Open();
        GameArchives::SetGoldCount(0);
        NewGun(++gun);
        ASSERT_TRUE(Shown("NewWeapon"));
        EXPECT_EQ(QelUtils::FindComponent<engine::Text>(Find("NewWeapon"), "tx_data")->text(),
                  "Lv." + std::to_string(gun) + "  " + TextOf(SkinTemplate::Tem(std::to_string(1000 + gun))->SkinName.c_str()));
        EXPECT_EQ(QelUtils::FindComponent<engine::Text>(Find("NewWeapon"), "tx_gift")->text(), "500");
        Tap("NewWeapon", c.button);
        // Two more presses follow before any frame has run. If they counted, the first case would
        // pay 1500, and so would the second, through its close.
        Tap("NewWeapon", c.button);
        Tap("NewWeapon", "btn_close");
        EXPECT_EQ(GameArchives::PlayerModel(), "1001") << "the gun changes once the dialog has closed";
        Frames(20);
        EXPECT_EQ(GameArchives::GoldCount(), c.gold) << "paid once, whatever else was pressed";
        EXPECT_EQ(Sent(c.event), 1);
        // Lets the closing animation run to its end; only then are the player's gun and the
        // lobby's picture of it changed.
        LetClose();
        EXPECT_FALSE(Shown("NewWeapon"));
        EXPECT_EQ(GameArchives::PlayerModel(), std::to_string(1000 + gun));
        EXPECT_EQ(lobby->sp_UseSkin->sprite->name, "gun_" + std::to_string(gun));
        // Back to the first gun, so the change of model shows again in the next case.
        GameArchives::SetSelectModel("1001");
    }
}

TEST_F(LobbyRewards, ALevelsGiftsArePaidOnceByTheFreeButtonOrAVideo) {
    struct Case { const char* first; const char* then; const char* event; };
    // The same two buttons in either order: the first one pressed decides the event, and both ways
    // pay the same gifts.
    for (const Case& c : {Case{"Btn_free", "Btn_ads", "HC-PlayerLevelUpFree=9"},
                          Case{"Btn_ads", "Btn_free", "HC-PlayerLevelUpPlayAds=9"}}) {
        SCOPED_TRACE(c.first);
        if (!lobby) Open();
        SetSilver(0);
        GameArchives::SetGoldCount(0);
        // Two places to begin with, so the gift opens the third, which is Place(2) counted from 0.
        ParkingPlayerPrefs::SetNumOfPlaces(2);
        LevelGifts(6750, 30, 1);
        EXPECT_TRUE(Find("Btn_ads")->activeSelf());
        Tap("LevelUpBonus", c.first);
        Tap("LevelUpBonus", c.then);
        Frames(20);
        // Pressed again after 20 frames, when the first payment is through but the dialog has not
        // finished closing.
        Tap("LevelUpBonus", c.then);
        EXPECT_EQ(Silver(), SilverOf(6750));
        EXPECT_EQ(GameArchives::GoldCount(), 30);
        EXPECT_EQ(ParkingPlayerPrefs::GetNumOfPlaces(), 3);
        EXPECT_NE(Place(2), nullptr) << "the new place is open on the board";
        EXPECT_EQ(Sent(c.event), 1);
        LetClose();
        EXPECT_FALSE(Shown("LevelUpBonus"));
    }
}

TEST_F(LobbyRewards, ALevelWithOnlyPlacesHasNoVideoAndNeverOpensMoreThanTwelve) {
    // 11 places and a gift of 3 would make 14; the board stops at 12.
    ParkingPlayerPrefs::SetNumOfPlaces(11);
    Open();
    LevelGifts(0, 0, 3);
    // With neither silver nor gold to give, the dialog offers no video and hides both of those
    // rows.
    EXPECT_FALSE(Find("Btn_ads")->activeSelf());
    EXPECT_FALSE(QelUtils::FindGameObjectByNameInAllChildren(Find("LevelUpBonus"), "silvert")->activeSelf());
    EXPECT_FALSE(QelUtils::FindGameObjectByNameInAllChildren(Find("LevelUpBonus"), "gold")->activeSelf());
    EXPECT_TRUE(QelUtils::FindGameObjectByNameInAllChildren(Find("LevelUpBonus"), "place")->activeSelf());
    Tap("LevelUpBonus", "Btn_free");
    EXPECT_EQ(lobby->parkingManager->places.size(), 12u);
}

TEST_F(LobbyRewards, TheExtraBountyGameCostsFiveGoldAndStartsOnlyOnceTheDialogHasClosed) {
    Open();
    OpenBountyOffer();
    ASSERT_TRUE(Shown("BountyTimes"));
    EXPECT_EQ(QelUtils::FindComponent<engine::Text>(Find("BountyTimes"), "tx_price")->text(), "5");
    // One gold short of the price: the press shows a toast, takes nothing and leaves the dialog
    // open for the close below.
    GameArchives::SetGoldCount(4);
    Tap("BountyTimes", "Btn_gold");
    EXPECT_EQ(Toast(), TextOf("@1019"));
    EXPECT_EQ(GameArchives::GoldCount(), 4);
    Tap("BountyTimes", "btn_close");
    LetClose();
    // The searched words are also part of "cannot start mode 1002", so a start that was tried and
    // failed would be noticed too.
    EXPECT_FALSE(log.Contains("start mode 1002")) << "the close alone starts nothing";

    OpenBountyOffer();
    GameArchives::SetGoldCount(12);
    Tap("BountyTimes", "Btn_gold");
    // The second press must not pay again: 12 - 5 leaves 7, where two payments would leave 2.
    Tap("BountyTimes", "Btn_gold");
    EXPECT_EQ(GameArchives::GoldCount(), 7);
    EXPECT_FALSE(log.Contains("start mode 1002")) << "not before the close has played";
    // The start is tied to the end of the closing animation, so it is tried during this wait.
    LetClose();
    // No game scene in this test: the start is tried, and says why it cannot be.
    EXPECT_EQ(log.Count("cannot start mode 1002"), 1);
    EXPECT_EQ(GameArchives::BountyTimes(), 0) << "a paid game leaves the day's entries alone";

    OpenBountyOffer();
    Tap("BountyTimes", "Btn_ads");
    Frames(20);
    LetClose();
    // The log keeps the line from the gold purchase, so the second start brings the count to 2.
    EXPECT_EQ(log.Count("cannot start mode 1002"), 2) << "a watched video starts it too";
}

TEST_F(LobbyRewards, ADialogWhoseTemplateLacksItsCloseAnimationStillCloses) {
    Open();
    OpenBountyOffer();
    // With no animator there is no closing animation to wait for, so the dialog must be gone right
    // after the tap, without LetClose.
    engine::DestroyImmediate(Find("BountyTimes")->GetComponent<engine::Animator>());
    Tap("BountyTimes", "btn_close");
    EXPECT_FALSE(Shown("BountyTimes"));
    EXPECT_TRUE(log.Contains("it closes at once"));
}

// On a device a video ends when the platform says, maybe never: closes still work, and a result
// that comes after the dialog has closed pays its credit once and starts nothing.
class LobbyRewardsOnDevice : public LobbyDialogOnDevice {};

TEST_F(LobbyRewardsOnDevice, AVideoThatEndsAfterItsDialogClosedStartsNoRoundButKeepsAnEntry) {
    CPlayerPrefs::SetInt("GA-LevelIndex", 10);
    GameArchives::SetBountyTimes(0);
    Open();
    lobby->OnBountyModeClick();
    Tap("BountyTimes", "Btn_ads");
    // The first video has not reported yet, so this press must not ask for another.
    Tap("BountyTimes", "Btn_ads");
    EXPECT_EQ(VideosAsked(), 1) << "one video at a time";
    Tap("BountyTimes", "btn_close");
    LetClose();
    EXPECT_FALSE(Shown("BountyTimes"));
    // The video reports success only now, with the dialog closed. Entries go from 0 to 1, so what
    // was watched for is kept.
    FinishVideo(true);
    Frames(30);
    EXPECT_FALSE(log.Contains("mode 1002")) << "a stale video never starts a round";
    EXPECT_EQ(GameArchives::BountyTimes(), 1) << "the game it paid for waits as an entry";
}

TEST_F(LobbyRewardsOnDevice, TheNewGunsCloseWorksWhileAVideoIsOutAndPaysOnce) {
    Open();
    GameArchives::SetGoldCount(0);
    Find("NewWeapon")->GetComponent<NewWeapon>()->OpenPlane(SkinTemplate::Tem("1003"));
    Tap("NewWeapon", "Btn_ads");
    // An outstanding video does not block the close, which pays its own 500 at once.
    Tap("NewWeapon", "btn_close");
    LetClose();
    EXPECT_FALSE(Shown("NewWeapon"));
    FinishVideo(true);
    Frames(30);
    EXPECT_EQ(GameArchives::GoldCount(), 1000) << "500 on closing, the video's doubled half when it ends";
    // A second report for the same video finds the credit already used and adds nothing.
    FinishVideo(true);
    Frames(30);
    EXPECT_EQ(GameArchives::GoldCount(), 1000) << "paid once";
    EXPECT_EQ(GameArchives::PlayerModel(), "1003");
}

TEST_F(LobbyRewardsOnDevice, ACancelledVideoLeavesTheDialogOpenAndUsable) {
    Open();
    ParkingLevelTemplate* level = ParkingLevelTemplate::Tem(2);
    Find("LevelUpBonus")->GetComponent<LevelUpBonus>()->PopupGiftPanel(level);
    // Cleared after the dialog has opened, so the silver read at the end is the gift alone.
    SetSilver(0);
    Tap("LevelUpBonus", "Btn_ads");
    // The video ends without its reward: nothing closes, and the buttons must work again.
    FinishVideo(false);
    EXPECT_EQ(Sent("rewardedVideo"), 1);
    Frames(30);
    EXPECT_TRUE(Shown("LevelUpBonus"));
    // This press is accepted only if the cancelled video no longer counts as outstanding.
    Tap("LevelUpBonus", "Btn_ads");
    FinishVideo(true);
    Frames(20);
    // Paid once, for the second video: the cancelled one has added nothing.
    EXPECT_EQ(Silver(), SilverOf(static_cast<float>(level->SilverGift)));
}

}  // namespace
