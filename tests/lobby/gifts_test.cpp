// Gift boxes that arrive by themselves and their free upgrade, and the parachute drop: when it
// falls, where, and what its offer grants.
#include <gtest/gtest.h>

#include <set>

#include "engine/ui/RectTransform.h"
#include "lobby/FreeLevelUp.h"
#include "lobby/ParachutePlane.h"
#include "lobby/Paradrop.h"
#include "lobby/ParkingPlayerPrefs.h"
#include "LobbyDialogTest.h"

namespace {

namespace LocalClock = engine::LocalClock;
using engine::SceneObject;
using Parking::ParkingPlayerPrefs;

// Runs the lobby frame by frame at 60 frames a second and checks what gift boxes and the parachute
// leave on the board, in the dialogs and in the stored preferences. Each test opens the lobby
// first, then sets preferences or spawns guns and boxes, lets frames pass and reads the result.
// Boxes turn into guns on their own place, so a place is asked first for its box and later for its
// level. The parachute fixture builds on the box fixture, because one of its rewards is gift boxes
// and the same helpers serve both.
class LobbyGifts : public LobbyDialogTest {
protected:
    // Stored end times are compared exactly with this even after frames have run, so the clock has
    // to stand still during Frames and Seconds; LocalClock::Advance is what moves it.
    static double Now() { return LocalClock::NowSeconds(); }
    ParkingGiftBox* Box(int place) const { return Place(place)->GetBox(); }
    // Frames come whole, so the half rounds to the nearest one: 2 s give 120 frames, and 0.33 s
    // give 19.8, run as 20.
    void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
};

TEST_F(LobbyGifts, BoxesArriveEveryFourToEightSecondsOnlyOnceTheTutorialIsDone) {
    Open();
    Seconds(20);
    EXPECT_EQ(Box(0), nullptr) << "the tutorial is not done";
    // The 20 s before this are longer than two of the longest waits, so the missing box can be put
    // down to the tutorial alone.
    ParkingPlayerPrefs::SetReturnedPlane();
    // Stops at the first frame with a box, before it has time to open by itself; 510 frames cover
    // the longest wait of 8 s and half a second more.
    for (int f = 0; f < 8 * 60 + 30 && !Box(0); ++f) Frames(1);  // the next look: 4 to 8 s after the last
    ASSERT_NE(Box(0), nullptr);
    EXPECT_NE(Committed("saved_list_planes")->find("listBoxes\":[{"), std::string::npos) << "saved as it arrives";
    // A gun on place 1 beside the box on place 0 fills the board for the 30 s that follow, during
    // which several more boxes would be due.
    Spawn(1, 1);
    Seconds(30);
    EXPECT_EQ(LevelAt(0), 1) << "the box opened into its gun";
    EXPECT_TRUE(lobby->CachedObjects().empty()) << "a full board skips its turn, nothing waits";
}

TEST_F(LobbyGifts, ABoxHoldsAGunTenToTwelveLevelsBelowTheHighest) {
    struct Case { int highest; std::set<int> levels; };
    // The range is cut off at level 1: a highest of 12 gives 0 to 2, drawn as 1 or 2, and 11 gives
    // -1 to 1, drawn as 1. From 13 on there are three levels, as 15 gives 3, 4 and 5.
    for (const Case& c : {Case{1, {1}}, Case{11, {1}}, Case{12, {1, 2}}, Case{15, {3, 4, 5}}, Case{20, {8, 9, 10}}}) {
        SCOPED_TRACE(c.highest);
        CPlayerPrefs::SetInt("unlocked_plane", c.highest);
        std::set<int> seen;
        // The drawn set must match exactly, so there have to be enough draws to reach each level
        // of the range; 200 make a miss among three practically impossible.
        for (int i = 0; i < 200; ++i) seen.insert(ParkingController::DrawGiftBoxLevel());
        EXPECT_EQ(seen, c.levels);
    }
}

// Several boxes tapped while a dialog shows all wait for it; the first offer's close starts the
// 30 s rest, so the others open as they are instead of queueing more free upgrades.
TEST_F(LobbyGifts, BoxesTappedTogetherGetOneFreeUpgradeOffer) {
    Open();
    lobby->SpawnABox(2, Place(0));
    lobby->SpawnABox(3, Place(1));
    // The shop dialog has to be up before the boxes are tapped, otherwise the first offer would
    // open at once.
    Find("ShopDialog")->SetActive(true);
    Box(0)->StartAutoOpen(true);
    Box(1)->StartAutoOpen(true);
    Seconds(6);
    EXPECT_NE(Box(0), nullptr) << "a box waiting for its offer does not open by itself";
    EXPECT_FALSE(Shown("FreeLevelUp"));
    Find("ShopDialog")->SetActive(false);
    // Just over half a second, enough for the waiting offer to notice that the dialog has gone.
    Frames(31);
    ASSERT_TRUE(Shown("FreeLevelUp"));
    // The box tapped first is served first: it holds level 2, so the offer is for level 3.
    EXPECT_EQ(Find("FreeLevelUp")->GetComponent<FreeLevelUp>()->NewLevel, 3);
    Tap("FreeLevelUp", "btn_close");
    LetClose();
    EXPECT_DOUBLE_EQ(ParkingPlayerPrefs::GetActionTime("ads_levelup"), Now() + 30);
    Seconds(2);
    EXPECT_FALSE(Shown("FreeLevelUp")) << "no second offer within the rest";
    EXPECT_EQ(LevelAt(0), 2) << "closed without a video: its own level";
    EXPECT_EQ(LevelAt(1), 3);
    EXPECT_DOUBLE_EQ(ParkingPlayerPrefs::GetActionTime("ads_levelup"), Now() + 30) << "the rest is not started again";
}

TEST_F(LobbyGifts, AWatchedVideoOpensTheBoxOneLevelHigherAndTheHighestGunGetsNoOffer) {
    Open();
    lobby->SpawnABox(4, Place(0));
    // With no dialog in the way the offer is up within this very call, so no frames are needed
    // before the check.
    Box(0)->StartAutoOpen(true);
    ASSERT_TRUE(Shown("FreeLevelUp"));
    Tap("FreeLevelUp", "Btn_ads");
    EXPECT_EQ(Sent("HC-FreeLevelUp"), 1);
    Frames(20);
    EXPECT_EQ(Sent("HC-CloseFreeLevelUp"), 1);
    LetClose();
    Frames(31);
    EXPECT_EQ(LevelAt(0), 5);

    // Longer than the 30 s rest after an offer, so that the offer missing below is due to the
    // level and not to the rest.
    LocalClock::Advance(31);
    // The number of rows stands for the highest level, which holds as long as the table has one
    // row for each level from 1 without gaps.
    const int top = static_cast<int>(lobby->Dic_SkinTemplate.size());
    lobby->SpawnABox(top, Place(1));
    Box(1)->StartAutoOpen(true);
    EXPECT_FALSE(Shown("FreeLevelUp")) << "there is no level above the highest gun";
    Frames(31);
    EXPECT_EQ(LevelAt(1), top);
}

class LobbyParachute : public LobbyGifts {
protected:
    ParachutePlane* Plane() const { return lobby->parachutePlane.get(); }
    engine::RectTransform* Parachute() const { return Plane()->parachute.get(); }
    // Seconds until the parachute is falling (a minute and a half at most).
    double UntilFalling() {
        // Counts the frames run so far, so a parachute already falling gives 0; the lobby is left
        // at the first falling frame.
        for (int f = 0; f < 90 * 60; ++f) {
            if (Plane()->IsFalling()) return f / 60.0;
            Frames(1);
        }
        // No parachute came; a negative time fails the callers' lower bounds.
        return -1;
    }
    // Opens the offer without waiting for a fall, by showing the parachute and tapping it. The
    // reward is set after the tap because opening the offer draws one of its own, which would
    // overwrite an earlier choice.
    Paradrop* Offer(int reward) {
        Parachute()->gameObject().SetActive(true);
        Plane()->OnClickParachute();
        auto* offer = Find("Paradrop")->GetComponent<Paradrop>();
        offer->index = reward;
        return offer;
    }
};

TEST_F(LobbyParachute, AParachuteFallsFiftyToEightySecondsAfterTheLastAcrossTheLobby) {
    Open();
    const double first = UntilFalling();
    // The tenth of a second on either side allows for time being counted in whole frames.
    EXPECT_GE(first, 49.9);
    EXPECT_LE(first, 80.1);
    const engine::Vector2 size = Plane()->rectTransform->size();
    const engine::Vector2 start = Parachute()->anchoredPosition();
    // Positions count from the middle of the lobby, so half the height is its top edge: a height
    // of 1280 would start the fall at 940. The 2 units allow for the first step down.
    EXPECT_NEAR(start.y, size.y / 2 + 300, 2);
    EXPECT_LE(std::abs(start.x), size.x * 0.4f);
    Seconds(25);
    EXPECT_FALSE(Plane()->IsFalling()) << "fallen out of sight after 25 s";
    EXPECT_NEAR(Parachute()->anchoredPosition().y, -(size.y / 2 + 300), 2);
    // Counted from the end of the 25 s, and the full 50 s must still lie ahead, so the wait does
    // not run during the fall.
    const double next = UntilFalling();
    EXPECT_GE(next, 49.9);
    EXPECT_LE(next, 80.1);
}

TEST_F(LobbyParachute, ItSetsOffOnlyOverAFreeLobbyShownOnScreen) {
    Open();
    Find("Backpack")->SetActive(true);
    // Longer than the longest wait of 80 s, so a parachute is due by now and held back by the
    // dialog.
    Seconds(85);
    EXPECT_FALSE(Plane()->IsFalling()) << "not over a dialog";
    Find("Backpack")->SetActive(false);
    lobby->SetActivePanel(false);
    Seconds(5);
    EXPECT_FALSE(Plane()->IsFalling()) << "not while a round of the game runs";
    lobby->SetActivePanel(true);
    // The parachute already due sets off within about half a second of the lobby's return; a fresh
    // wait of 50 s or more would fail here.
    Frames(31);
    EXPECT_TRUE(Plane()->IsFalling());
}

TEST_F(LobbyParachute, ATapOpensTheOfferAndItsCloseStartsTheNextCountdown) {
    Open();
    ASSERT_GT(UntilFalling(), 0);
    Plane()->OnClickParachute();
    EXPECT_FALSE(Plane()->IsFalling());
    ASSERT_TRUE(Shown("Paradrop"));
    const std::string explain = QelUtils::FindComponent<engine::Text>(Find("Paradrop"), "tx_explain")->text();
    const int drawn = Find("Paradrop")->GetComponent<Paradrop>()->index;
    // The text has to belong to the reward drawn on opening, so the player is promised what the
    // offer will grant.
    EXPECT_EQ(explain, TextOf(Find("Paradrop")->GetComponent<Paradrop>()->explains[static_cast<size_t>(drawn)]));
    Seconds(100);
    EXPECT_FALSE(Plane()->IsFalling()) << "no countdown while the offer is open";
    Tap("Paradrop", "btn_close");
    LetClose();
    EXPECT_FALSE(Shown("Paradrop"));
    const double next = UntilFalling();
    // A little lower than the usual 49.9, because the countdown is already running while LetClose
    // plays the closing to its end.
    EXPECT_GE(next, 49.5);
    EXPECT_LE(next, 80.1);
}

TEST_F(LobbyParachute, TheOfferGrantsItsRewardForGoldOrAVideo) {
    Open();
    // Income x5: a running boost gets 60 s more, an ended one a fresh 60 s.
    for (double left : {100.0, -50.0}) {
        ParkingPlayerPrefs::SetActionTime("gaingold_x5", Now() + left);
        GameArchives::SetGoldCount(300);
        Offer(Paradrop::kIncomeX5);
        Tap("Paradrop", "Btn_gold");
        EXPECT_EQ(GameArchives::GoldCount(), 0);
        EXPECT_DOUBLE_EQ(ParkingPlayerPrefs::GetActionTime("gaingold_x5"), Now() + std::max(left, 0.0) + 60);
        // GainGold counts in per cent, so 500 is five times the income.
        EXPECT_FLOAT_EQ(lobby->GainGold, 500);
        LetClose();
    }
    // Speed x2 by video: 30 s left become 180 s.
    ParkingPlayerPrefs::SetActionTime("speed_x2", Now() + 30);
    lobby->UpdateSpeedUp();
    Offer(Paradrop::kSpeedX2);
    Tap("Paradrop", "Btn_ads");
    EXPECT_EQ(Sent("HC-ParadropPlayAds"), 1);
    Frames(20);
    EXPECT_DOUBLE_EQ(ParkingPlayerPrefs::GetActionTime("speed_x2"), Now() + 180);
    // The stored key is the action's name with "_time" added.
    EXPECT_EQ(Committed("speed_x2_time"), CPlayerPrefs::DoubleToString(Now() + 180));
    EXPECT_TRUE(lobby->IsGainSpeed);
    LetClose();
    // Four boxes of one level with one free place: one on the board, three waiting.
    CPlayerPrefs::SetInt("unlocked_plane", 20);
    Spawn(1, 0);
    Offer(Paradrop::kGiftBoxes);
    Tap("Paradrop", "Btn_ads");
    Frames(20);
    ASSERT_NE(Box(1), nullptr);
    const int level = Box(1)->Level();
    // A highest level of 20 gives boxes of 8 to 10, the same range as for boxes that arrive by
    // themselves.
    EXPECT_GE(level, 8);
    EXPECT_LE(level, 10);
    ASSERT_EQ(lobby->CachedObjects().size(), 3u);
    for (const CacheObject& c : lobby->CachedObjects()) EXPECT_EQ(c.level, level) << "one draw for all four";
}

TEST_F(LobbyParachute, TooLittleGoldOrNoVideoLeavesTheOfferOpenAndChargesNothing) {
    Open();
    // One short of the price of 300.
    GameArchives::SetGoldCount(299);
    Offer(Paradrop::kSpeedX2);
    Tap("Paradrop", "Btn_gold");
    EXPECT_EQ(Toast(), TextOf("@1019"));
    videoAvailable = false;
    Tap("Paradrop", "Btn_ads");
    EXPECT_EQ(Toast(), TextOf("@1021"));
    LetClose();
    EXPECT_TRUE(Shown("Paradrop"));
    EXPECT_EQ(GameArchives::GoldCount(), 299);
    EXPECT_DOUBLE_EQ(ParkingPlayerPrefs::GetActionTime("speed_x2"), 0);
    // Both buttons once more: only the first is carried out.
    videoAvailable = true;
    // Enough for two purchases, so the second tap is turned down because the offer is used up and
    // not for want of gold.
    GameArchives::SetGoldCount(600);
    Tap("Paradrop", "Btn_gold");
    Tap("Paradrop", "Btn_gold");
    Tap("Paradrop", "Btn_ads");
    Frames(20);
    EXPECT_EQ(GameArchives::GoldCount(), 300);
    // No boost was stored before, so one step of 150 s counts from now; the video tap would have
    // made it 300.
    EXPECT_DOUBLE_EQ(ParkingPlayerPrefs::GetActionTime("speed_x2"), Now() + 150);
}

}  // namespace
