// Videos that finish after their lobby dialog has closed (GOLDSHOT_VIDEO=late): a credit is paid
// once with what the dialog held when the video began; an action that needs its screen starts
// nothing, and the extra Bounty game is kept as an entry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "archive/screens/SpeedUp.h"
#include "framework/TimerManager.h"
#include "framework/tables/SkinTemplate.h"
#include "lobby/NewWeapon.h"
#include "lobby/Paradrop.h"
#include "lobby/ParkingPlayerPrefs.h"
#include "LobbyDialogTest.h"

namespace {

using Parking::ParkingPlayerPrefs;

class LateVideo : public LobbyDialogTest {
protected:
    void SetUp() override {
        LobbyDialogTest::SetUp();
        ::setenv("GOLDSHOT_VIDEO", "late:1", 1);
    }
    void TearDown() override {
        ::unsetenv("GOLDSHOT_VIDEO");
        Frames(70);  // no late report is left for the next test
        LobbyDialogTest::TearDown();
    }
    // Watches the dialog's video, closes the dialog before it reports, lets it report.
    void WatchThenClose(const char* dialog) {
        Tap(dialog, "Btn_ads");
        Tap(dialog, "btn_close");
        LetClose();
        ASSERT_FALSE(Shown(dialog));
        Frames(60);
    }
};

TEST_F(LateVideo, ACreditIsPaidOnceAfterItsDialogClosed) {
    struct Case {
        const char* dialog;
        std::function<void()> open;
        std::function<void()> expect;
    };
    const Case cases[] = {
        {"NewWeapon",
         [this] {
             GameArchives::SetGoldCount(0);
             Find("NewWeapon")->GetComponent<NewWeapon>()->OpenPlane(SkinTemplate::Tem("1003"));
         },
         [] {
             EXPECT_EQ(GameArchives::GoldCount(), 1000) << "500 on closing, the doubled half when the video ends";
             EXPECT_EQ(GameArchives::PlayerModel(), "1003");
         }},
        {"OfflineEarnings",
         [this] {
             SetSilver(0);
             lobby->ShowOfflineEarnings(1000);
             Frames(40);
         },
         [] { EXPECT_EQ(Silver(), SilverOf(4000)) << "the amount on closing, three times it by video"; }},
        {"SpeedUp",
         [this] {
             ParkingPlayerPrefs::SetActionTime("speed_x2", 0);
             lobby->OnAddSpeedClick();
         },
         [] { EXPECT_NEAR(SpeedUp::TimeLeft(), SpeedUp::kStepSeconds, 1.0); }},
        {"Paradrop",
         [this] {
             ParkingPlayerPrefs::SetActionTime("speed_x2", 0);
             ASSERT_TRUE(lobby->OnParadropClick());
             Find("Paradrop")->GetComponent<Paradrop>()->index = Paradrop::kSpeedX2;
         },
         [] { EXPECT_NEAR(SpeedUp::TimeLeft(), Paradrop::kX2Seconds, 1.0); }},
        {"WheelSurf",
         [this] {
             ParkingPlayerPrefs::SetWheelSurfTimes(5);
             lobby->SpawnAPlane(1, lobby->parkingManager->GetEmptyPlace(), false, false);  // the spins need income
             lobby->UpdateEarningsSpeed();
             lobby->OnWheelSurfClick();
         },
         [this] {
             EXPECT_EQ(ParkingPlayerPrefs::GetWheelSurfTimes(), 4) << "the spin was spent";
             EXPECT_TRUE(log.Contains("WheelSurf: prize")) << "and its prize paid without the dial";
         }},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        log.Clear();
        c.open();
        WatchThenClose(c.dialog);
        EXPECT_TRUE(log.Contains("a video finished after its screen closed; it pays what it was watched for"));
        c.expect();
        Frames(120);
        c.expect();  // once
    }
}

TEST_F(LateVideo, TheExtraBountyGameStartsNothingAndIsKeptAsAnEntry) {
    CPlayerPrefs::SetInt("GA-LevelIndex", 10);
    GameArchives::SetBountyTimes(0);
    Open();
    lobby->OnBountyModeClick();
    WatchThenClose("BountyTimes");
    EXPECT_FALSE(log.Contains("mode 1002")) << "no game starts, nor is tried";
    EXPECT_EQ(GameArchives::BountyTimes(), 1);
    EXPECT_EQ(Committed("GA-BountyTimes"), "1");
}

// The box still closed opens one level up; the gun it gave, still on its place, is raised.
TEST_F(LateVideo, TheFreeUpgradeRaisesTheBoxsGunOnce) {
    ParkingPlayerPrefs::SetNumOfPlaces(6);
    ParkingPlayerPrefs::SetReturnedPlane();  // the tutorial is done
    Open();
    Singleton<TimerManager>::Instance()->ClearTimer(Handler<>(lobby, &ParkingController::UpdateGiveBox));
    struct Case {
        const char* video;
        int place;
    };
    for (const Case& c : {Case{"late:0.2", 3}, Case{"late:2", 4}}) {
        SCOPED_TRACE(c.video);
        ::setenv("GOLDSHOT_VIDEO", c.video, 1);
        ParkingPlayerPrefs::SetActionTime("ads_levelup", 0);  // no rest after the last offer
        ParkingGiftBox* box = lobby->SpawnABox(2, Place(c.place));
        ASSERT_NE(box, nullptr);
        lobby->ShowFreeLevelUp(box, lobby->RowOfLevel(3), ED_Void_B(box, &ParkingGiftBox::OnFreeLevelUp));
        ASSERT_TRUE(RunUntil([&] { return Shown("FreeLevelUp"); }));
        Tap("FreeLevelUp", "Btn_ads");
        Tap("FreeLevelUp", "btn_close");
        Frames(180);
        EXPECT_EQ(LevelAt(c.place), 3);
    }
}

// A box back from the spares is a new box: the late video watched for the box before raises that
// box's gun, not the reused one, and the old box's auto-open does not open it early.
TEST_F(LateVideo, AReusedBoxGetsNothingMeantForTheBoxBefore) {
    ParkingPlayerPrefs::SetNumOfPlaces(6);
    ParkingPlayerPrefs::SetReturnedPlane();  // the tutorial is done
    Open();
    Singleton<TimerManager>::Instance()->ClearTimer(Handler<>(lobby, &ParkingController::UpdateGiveBox));
    ::setenv("GOLDSHOT_VIDEO", "late:2", 1);
    ParkingPlayerPrefs::SetActionTime("ads_levelup", 0);
    ParkingGiftBox* first = lobby->SpawnABox(2, Place(3));
    ASSERT_NE(first, nullptr);
    const GiftBoxRef waitedOn(first);
    first->StartAutoOpen(true);  // a tap offers the free upgrade
    int frames = 0;
    ASSERT_TRUE(RunUntil([&] { return ++frames, Shown("FreeLevelUp"); }));
    Tap("FreeLevelUp", "Btn_ads");
    Tap("FreeLevelUp", "btn_close");
    ASSERT_TRUE(RunUntil([&] { return ++frames, Gun(3) != nullptr; }));  // opened as it was
    EXPECT_EQ(LevelAt(3), 2);
    // The first box's auto-open (and the opening after it) falls in the second box's wait.
    const int autoOpen = ParkingGiftBox::kAutoOpenMillis * 60 / 1000, opening = ParkingGiftBox::kOpenMillis * 60 / 1000;
    ASSERT_GT(frames, opening + 10);
    ASSERT_LT(frames, 120);

    ParkingGiftBox* second = lobby->SpawnABox(2, Place(4));
    EXPECT_EQ(second, first);  // the same object, from the spares
    EXPECT_EQ(waitedOn.get(), nullptr);
    Frames(autoOpen + opening + 10 - frames);
    EXPECT_EQ(LevelAt(3), 3);  // the video's level went to the first box's gun
    EXPECT_EQ(Place(4)->GetBox(), second);
    Frames(frames);
    EXPECT_EQ(Place(4)->GetBox(), nullptr);
    EXPECT_EQ(LevelAt(4), 2);
}

}  // namespace
