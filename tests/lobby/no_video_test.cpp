// With no video to be had (GOLDSHOT_VIDEO=never) every video button of the lobby's dialogs says
// so with the toast "@1021" and changes nothing: the dialog stays, nothing is stored or sent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "framework/TimerManager.h"
#include "framework/tables/ParkingLevelTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "lobby/LevelUpBonus.h"
#include "lobby/NewWeapon.h"
#include "lobby/ParkingGiftBox.h"
#include "lobby/ParkingPlayerPrefs.h"
#include "LobbyDialogTest.h"

namespace {

using Parking::ParkingPlayerPrefs;

class NoVideo : public LobbyDialogTest {
protected:
    // The variable is set for each test and removed in TearDown, because the environment belongs
    // to the whole process and would otherwise leave later tests without videos.
    void SetUp() override {
        LobbyDialogTest::SetUp();
        ::setenv("GOLDSHOT_VIDEO", "never", 1);
    }
    void TearDown() override {
        ::unsetenv("GOLDSHOT_VIDEO");
        LobbyDialogTest::TearDown();
    }
    // What a video could pay or spend, as committed (silver apart: the board earns meanwhile).
    static std::map<std::string, std::string> Store() {
        std::map<std::string, std::string> values;
        // A key that was never committed reads as "(none)", so a key that appears is a difference
        // as much as a value that changes.
        for (const char* key : {"GA-GoldCount", "GA-GemCount", "saved_list_planes", "num_of_places",
                                "unlocked_plane", "plane_wheelsurf_times", "speed_x2_time", "gaingold_x5_time",
                                "GA-BountyTimes", "GA-PlayerModel", "offline_earning_time"})
            values[key] = Committed(key).value_or("(none)");
        return values;
    }
    // The stored amount is split at its commas with the lowest group first, each later group worth
    // a thousand times more: "250,6" reads as 250 + 6 x 1000 = 6250.
    static double SilverNow() {
        double total = 0, unit = 1;
        std::stringstream groups(Silver());
        for (std::string g; std::getline(groups, g, ','); unit *= 1000) total += std::stod(g) * unit;
        return total;
    }
    // The dialog is handed this row's address, so the row is a member and outlives the dialog's
    // use of it.
    ParkingLevelTemplate mLevel;
};

TEST_F(NoVideo, EveryLobbyVideoButtonShowsTheToastAndChangesNothing) {
    // Places count from 0; with six of them place 3, where the box goes further down, is there.
    ParkingPlayerPrefs::SetNumOfPlaces(6);
    // Marks the guide as done, so its hints stay out of the way.
    ParkingPlayerPrefs::SetReturnedPlane();
    Open();
    Singleton<TimerManager>::Instance()->ClearTimer(Handler<>(lobby, &ParkingController::UpdateGiveBox));  // no box drops in
    Spawn(1, 0);  // the board earns: the wheel's spins are on
    lobby->UpdateEarningsSpeed();
    struct Case {
        const char* dialog;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"NewWeapon", [this] { Find("NewWeapon")->GetComponent<NewWeapon>()->OpenPlane(SkinTemplate::Tem("1003")); }},
        {"OfflineEarnings", [this] { lobby->ShowOfflineEarnings(1000); }},
        {"SpeedUp", [this] { lobby->OnAddSpeedClick(); }},
        {"Paradrop", [this] { ASSERT_TRUE(lobby->OnParadropClick()); }},
        {"WheelSurf", [this] { lobby->OnWheelSurfClick(); }},
        {"BountyTimes",
         [this] {
             // At level 10 Bounty is open, and with no entries left its button makes the offer
             // instead of starting the mode.
             CPlayerPrefs::SetInt("GA-LevelIndex", 10);
             GameArchives::SetBountyTimes(0);
             lobby->OnBountyModeClick();
         }},
        {"LevelUpBonus",
         [this] {
             mLevel.ParkingLevel = 9;
             mLevel.SilverGift = 6750;
             mLevel.GoldGift = 30;
             mLevel.PlaceGift = 1;
             Find("LevelUpBonus")->GetComponent<LevelUpBonus>()->PopupGiftPanel(&mLevel);
         }},
        {"FreeLevelUp",
         [this] {
             // Time 0 is also what a fresh store reads, and there the free level-up is available.
             ParkingPlayerPrefs::SetActionTime("ads_levelup", 0);
             ParkingGiftBox* box = lobby->SpawnABox(2, Place(3));
             // A failed assert leaves only this lambda; the check that the dialog is shown then
             // ends the test.
             ASSERT_NE(box, nullptr);
             lobby->ShowFreeLevelUp(box, lobby->RowOfLevel(3), ED_Void_B(box, &ParkingGiftBox::OnFreeLevelUp));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        c.open();
        // Some offers open at once while others, such as the offline earnings, wait their turn in
        // the lobby, hence up to 120 frames.
        ASSERT_TRUE(RunUntil([&] { return Shown(c.dialog); }, 120));
        Frames(40);  // opened
        // Store reads committed values, so pending writes are saved first; otherwise a later save
        // could look like a change made by the button.
        CPlayerPrefs::Save();
        const auto before = Store();
        const double silver = SilverNow();
        Tap(c.dialog, "Btn_ads");
        Frames(30);
        EXPECT_EQ(Toast(), TextOf("@1021"));
        EXPECT_TRUE(Shown(c.dialog)) << "the offer stays";
        EXPECT_EQ(Store(), before);
        // The board goes on earning during the 30 frames, so silver cannot be compared exactly.
        // The limit of 100 is still far below the 1000 or 6750 two of the offers would pay.
        EXPECT_LT(SilverNow() - silver, 100) << "the board's income only";
        EXPECT_EQ(Sent("rewardedVideo"), 0);
        Find(c.dialog)->SetActive(false);  // put away without its close's own payment
        Frames(2);
    }
}

}  // namespace
