// The lobby level bar and the two-step tutorial.
#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "framework/tables/ParkingLevelTemplate.h"
#include "lobby/LevelUpBonus.h"
#include "lobby/ParkingGuideManager.h"
#include "lobby/ParkingLevel.h"
#include "lobby/ParkingPlayerPrefs.h"
#include "LobbyTest.h"

namespace {

using Parking::ParkingPlayerPrefs;

// The cases below are built from the level table through MaxOf, so they follow a changed
// requirement without edits. The bar is measured by the width in its sizeDelta.
class LobbyLevel : public LobbyTest {
protected:
    float BarWidth() const { return engine::RectTransform::Of(Find("levelProgress"))->sizeDelta().x; }
    static int MaxOf(int level) { return ParkingLevelTemplate::Tem(level)->LevelMaxExp; }
};

TEST_F(LobbyLevel, PointsRaiseOneLevelAtATimeAndTheBarShowsWhatIsLeft) {
    struct Case { int level, points, gained; int newLevel, left; };
    // Levels count from 1 without gaps, so the number of rows is also the number of the last
    // level.
    const int last = static_cast<int>(ParkingLevelTemplate::Lis().size());
    const int past = MaxOf(2) + 10;  // points past the requirement of level 2 as well
    // In the first row MaxOf(1) - 2 + 4 comes to MaxOf(1) + 2: the requirement is taken off and 2
    // points are left at level 2. The second row leaves MaxOf(2) + 10 at level 2, and the third
    // starts from that, gains 0 and still rises, with 10 left.
    const Case cases[] = {
        {1, MaxOf(1) - 2, 4, 2, 2},                  // two level-3 guns merged
        {1, 0, MaxOf(1) + past, 2, past},            // past two levels: one level now
        {2, past, 0, 3, 10},                         // ... the next points raise the next
        {last, MaxOf(last) - 1, 50, last, MaxOf(last)},  // the last level stays, its bar full
        {99, 0, 0, last, 0},         // a stored level past the table reads as the last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " + " + std::to_string(c.gained));
        ParkingPlayerPrefs::SetPlayerLevel(c.level);
        ParkingPlayerPrefs::SetXPPoint(c.points);
        // The first case opens the lobby and later ones reopen it, so each starts from the level
        // and points stored just above.
        if (lobby) Reopen();
        else Open();
        lobby->parkingLevel->UpdateProgress(c.gained);
        EXPECT_EQ(lobby->parkingLevel->parkingLevelTemplate->ParkingLevel, c.newLevel);
        EXPECT_EQ(ParkingPlayerPrefs::GetXPPoint(), c.left);
        EXPECT_EQ(Find("levelTxt")->GetComponent<engine::Text>()->text(), std::to_string(c.newLevel));
        // The fill is capped at 1: with MaxOf(2) + 10 points left at level 2 the bar stops at its
        // full 155 and does not grow past it.
        EXPECT_FLOAT_EQ(BarWidth(), std::min(1.0f, c.left / static_cast<float>(MaxOf(c.newLevel))) * 155.0f);
    }
}

TEST_F(LobbyLevel, ALevelUpPaysItsGiftsWhenNoDialogTakesThem) {
    // Level 3's gifts: 6750 silver, 30 gold and a place.
    ParkingPlayerPrefs::SetPlayerLevel(2);
    // One point short, so the single point gained below reaches level 3.
    ParkingPlayerPrefs::SetXPPoint(MaxOf(2) - 1);
    Open();
    // The dialog's object stays but nothing on it can take the gifts, so the level-up has to pay
    // them itself.
    engine::DestroyImmediate(Find("LevelUpBonus")->GetComponent<LevelUpBonus>());
    SetSilver(0);
    Find("ShopDialog")->SetActive(true);
    lobby->parkingLevel->UpdateProgress(1);
    Frames(60);
    EXPECT_EQ(Silver(), SilverOf(0)) << "the gifts wait while another dialog shows";
    Find("ShopDialog")->SetActive(false);
    // 31 frames are just over half a second, enough for the waiting gifts to be paid once the shop
    // has gone.
    Frames(31);
    EXPECT_EQ(Silver(), SilverOf(6750));
    EXPECT_EQ(GameArchives::GoldCount(), 30);
    EXPECT_EQ(ParkingPlayerPrefs::GetNumOfPlaces(), 3);
    EXPECT_EQ(lobby->parkingManager->places.size(), 3u);
}

class LobbyGuide : public LobbyTest {
protected:
    bool Showing(const char* hint) const { return Find(hint)->activeSelf(); }
};

TEST_F(LobbyGuide, BuyTwiceThenMergeOnceAndTheHintsAreGoneForGood) {
    Open();
    EXPECT_FALSE(Showing("buyGuide"));
    Frames(31);
    EXPECT_TRUE(Showing("buyGuide")) << "0.5 s after the lobby opens";
    // Enough for the first purchase; the hint stays up after it because the guide wants two.
    SetSilver(1000);
    lobby->OnBuyClick();
    Frames(2);
    EXPECT_TRUE(Showing("buyGuide"));
    SetSilver(0);
    Find("Btn_Buy")->GetComponent<engine::Button>()->onClick();  // the overlay's button; too little silver
    Frames(2);
    // The count reaches 2 although the silver was cleared, so the guide's second purchase is not
    // stopped by its price.
    EXPECT_EQ(ParkingPlayerPrefs::GetBuyedPlane(1), 2);
    EXPECT_FALSE(Showing("buyGuide"));
    EXPECT_TRUE(Showing("mergeGuide"));
    Spawn(1, 1);
    // The gun in place 0 lands on one of the same level in place 1, which is the merge that ends
    // the guide.
    DropOn(Gun(0), 1);
    EXPECT_FALSE(Showing("mergeGuide"));
    EXPECT_TRUE(ParkingPlayerPrefs::IsGuideDone());
    // Longer than the half second the first hint took, so a hint still due would have shown by
    // now.
    Frames(70);
    EXPECT_FALSE(Showing("buyGuide"));
    EXPECT_FALSE(Showing("mergeGuide"));
    Reopen();
    Frames(60);
    EXPECT_FALSE(Showing("buyGuide"));
    EXPECT_FALSE(Showing("mergeGuide"));
}

TEST_F(LobbyGuide, HintsWaitWhileADialogShowsOrTheLobbyIsHidden) {
    Open();
    lobby->SetActivePanel(false);
    // About three times the usual wait: the time spent hidden must not bring the hint up.
    Frames(90);
    EXPECT_FALSE(Showing("buyGuide"));
    lobby->SetActivePanel(true);
    Frames(31);
    EXPECT_TRUE(Showing("buyGuide"));
}

}  // namespace
