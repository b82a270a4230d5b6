// The lucky wheel: prizes drawn by weight, each prize type paid, spins for a video (one of the
// day's free spins) or for 500 gold, and a prize drawn before the game stopped.
#include <gtest/gtest.h>

#include <map>

#include "LobbyDialogTest.h"
#include "archive/screens/WheelSurf.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Selectable.h"
#include "framework/ZebTools.h"
#include "framework/tables/DialTemplate.h"
#include "lobby/ParkingPlayerPrefs.h"

namespace {

namespace LocalClock = engine::LocalClock;
using Parking::ParkingPlayerPrefs;

// key, weight, type, value
DialTemplate Dial(const char* key, int weight, int type = 2, int value = 10) {
    // Only the weight matters to the draw, so type and value have defaults. The angles are
    // fillers: these rows are drawn, paid or described directly and are not spun on the dial.
    DialTemplate row;
    row.key = key;
    row.Probability = weight;
    row.GiftType = type;
    row.GiftValue = value;
    row.MinAngle = 10;
    row.MaxAngle = 20;
    return row;
}

class LuckyWheel : public LobbyDialogTest {
protected:
    // Calling this with the wheel already open is allowed, and tests do so to have the buttons
    // judged again after gold or free spins changed. The two frames let the wheel update before
    // anything is read.
    WheelSurf* OpenWheel() {
        if (!lobby) Open();
        lobby->OnWheelSurfClick();
        Frames(2);
        return Find("WheelSurf")->GetComponent<WheelSurf>();
    }
    engine::Button* ButtonOf(const char* name) {
        return QelUtils::FindComponent<engine::Button>(Find("WheelSurf"), name);
    }
    // A gun on the board: it earns, so the spins are on.
    void Earning() {
        if (!lobby) Open();
        lobby->SpawnAPlane(1, lobby->parkingManager->GetPlace(0), false, false);
        // The income is recomputed by hand so that the wheel sees a board that earns without
        // waiting for the lobby to do it.
        lobby->UpdateEarningsSpeed();
    }
    // Until the dial has stopped and the prize is paid.
    bool SpinToTheEnd(WheelSurf* wheel) {
        // The limit is 720 frames, 12 s at 60 a second. A dial still turning then gives false,
        // which the callers assert on.
        return RunUntil([&] { return !wheel->IsSpinning(); }, 60 * 12);
    }
    static double Now() { return LocalClock::NowSeconds(); }
};

TEST_F(LuckyWheel, EachRowWinsInProportionToItsWeight) {
    DialTemplate a = Dial("a", 1), b = Dial("b", 0), c = Dial("c", 3), d = Dial("d", -2);
    std::map<std::string, int> wins;
    int n = 0;
    // Each possible pick from 0 to 3 is tried once, so the number of wins must equal the weight.
    // The total is 1 + 0 + 3 = 4: the weight of -2 counts as nothing, where a plain sum would give
    // 2.
    for (int pick = 0; pick < 4; ++pick)
        if (DialTemplate* row = WheelSurf::DrawAward({&a, &b, &c, &d}, [&](int total) { n = total; return pick; }))
            ++wins[row->key];
    EXPECT_EQ(n, 4) << "the draw is over the sum of the weights";
    EXPECT_EQ(wins, (std::map<std::string, int>{{"a", 1}, {"c", 3}}));
    EXPECT_EQ(WheelSurf::DrawAward({&b, &d}, [](int) { return 0; }), nullptr) << "no weight, no prize";
}

TEST_F(LuckyWheel, EachPrizeTypePaysItsOwnWay) {
    Open();
    // The income of 10 a second turns the silver prize of 60 seconds into 600.
    Spawn(1, 0), Spawn(1, 1);  // 10 silver a second
    CPlayerPrefs::SetInt("unlocked_plane", 5);
    struct Case {
        const char* name;
        DialTemplate row;
    };
    const Case cases[] = {
        {"silver: seconds of income", Dial("s", 1, 1, 60)},  {"gold", Dial("g", 1, 2, 50)},
        {"x2 boost", Dial("x2", 1, 3, 150)},                 {"x5 boost", Dial("x5", 1, 4, 60)},
        {"gift boxes", Dial("box", 1, 5, 2)},                {"an unknown type", Dial("none", 1, 9, 99)},
    };
    // A boost is already running for another 100 s, so the x2 prize of 150 s must extend it to 250
    // s from now. The x5 boost has none running and ends 60 s from now. The exact comparisons need
    // a clock that stands still while no frame runs.
    ParkingPlayerPrefs::SetActionTime("speed_x2", Now() + 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Silver is reset so each case can expect a fixed amount, while gold and boxes add up over
        // the cases and are compared with their count before the payment.
        SetSilver(0);
        const int gold = GameArchives::GoldCount();
        auto boxesOf = [](const SaveObject& save) {  // on the board and waiting for a place
            std::vector<int> levels;
            for (const auto& b : save.listBoxes) levels.push_back(b.level);
            for (const auto& c : save.listCaches) levels.push_back(c.level);
            return levels;
        };
        const size_t boxes = boxesOf(lobby->BuildSaveObject()).size();
        WheelSurf::PayAward(c.row);
        // Silver, gold and boxes are checked in every case, not just for the type that pays them,
        // so the unknown type 9 is shown to pay none of the three.
        EXPECT_EQ(Silver(), SilverOf(c.row.GiftType == 1 ? 600 : 0));
        EXPECT_EQ(GameArchives::GoldCount(), gold + (c.row.GiftType == 2 ? 50 : 0));
        if (c.row.GiftType == 3) {
            EXPECT_DOUBLE_EQ(ParkingPlayerPrefs::GetActionTime("speed_x2"), Now() + 250);
        }
        if (c.row.GiftType == 4) {
            EXPECT_DOUBLE_EQ(ParkingPlayerPrefs::GetActionTime("gaingold_x5"), Now() + 60);
            // The gain is a percentage, so five times the income is 500.
            EXPECT_FLOAT_EQ(lobby->GainGold, 500);
        }
        const std::vector<int> levels = boxesOf(lobby->BuildSaveObject());
        EXPECT_EQ(levels.size(), boxes + (c.row.GiftType == 5 ? 2 : 0));
        for (int level : levels) EXPECT_EQ(level, 1) << "highest gun 5: boxes of level 1";
    }
}

TEST_F(LuckyWheel, AVideoSpendsAFreeSpinAndTheDialPaysWhenItStops) {
    Earning();
    WheelSurf* wheel = OpenWheel();
    EXPECT_EQ(Find("tx_times")->GetComponent<engine::Text>()->text(), ZebTools::Format(TextOf("@1177"), "5"));
    ButtonOf("Btn_ads")->onClick();
    // The free spin is gone as soon as the video is paid out, before the dial starts to turn.
    EXPECT_EQ(ParkingPlayerPrefs::GetWheelSurfTimes(), 4);
    EXPECT_TRUE(log.Contains("HC-WheelSurfPlayAdsTimes=1"));
    ASSERT_TRUE(RunUntil([&] { return wheel->IsSpinning(); }, 60));
    const DialTemplate* prize = wheel->Drawn();
    ASSERT_NE(prize, nullptr);
    // Storing the prize before the dial stops lets the lobby pay it on the next start if the game
    // ends during the spin.
    EXPECT_EQ(Committed(WheelSurf::kPrizeKey), prize->key) << "the drawn prize is stored with the spin";
    ButtonOf("Btn_gold")->onClick();  // a second tap during the spin does nothing
    ButtonOf("Btn_ads")->onClick();
    EXPECT_EQ(ParkingPlayerPrefs::GetWheelSurfTimes(), 4);
    ASSERT_TRUE(SpinToTheEnd(wheel));
    EXPECT_FALSE(Find("WheelSurf")->activeSelf()) << "the wheel closes as it pays";
    const float z = wheel->AwardDial->transform().localEulerAngles().z;
    // The dial's angle may be negative, so ten full turns are added before the remainder is taken:
    // -45 becomes 3555 and then 315. The 0.01 on either side allows for float rounding.
    const float stop = std::fmod(z + 3600.0f, 360.0f);
    EXPECT_GE(stop, prize->MinAngle - 0.01f);
    EXPECT_LE(stop, prize->MaxAngle + 0.01f);
    EXPECT_EQ(Committed(WheelSurf::kPrizeKey), std::nullopt) << "paid and cleared together";
    // Exactly one prize line means that the taps during the spin caused no second payment.
    EXPECT_EQ(log.Count("WheelSurf: prize " + prize->key), 1);
}

TEST_F(LuckyWheel, WithNoFreeSpinLeftTheVideoButtonIsOff) {
    Earning();
    ParkingPlayerPrefs::SetWheelSurfTimes(0);
    OpenWheel();
    EXPECT_FALSE(ButtonOf("Btn_ads")->interactable());
    videoAvailable = false;
    ParkingPlayerPrefs::SetWheelSurfTimes(2);
    // Opening again makes the wheel read the new count of 2, so this time only the missing video
    // stands in the way.
    WheelSurf* wheel = OpenWheel();
    ButtonOf("Btn_ads")->onClick();
    // Half a second is long enough for a spin to have begun, had one been granted; the prize card
    // test relies on the same wait.
    Frames(30);
    EXPECT_FALSE(wheel->IsSpinning());
    EXPECT_EQ(ParkingPlayerPrefs::GetWheelSurfTimes(), 2) << "no video: no spin spent";
    EXPECT_EQ(Toast(), TextOf("@1021"));
}

TEST_F(LuckyWheel, AGoldSpinCostsFiveHundredAndNeedsThem) {
    GameArchives::AddGold(499);
    Open();
    lobby->SpawnAPlane(1, lobby->parkingManager->GetPlace(0), false, false);  // the board earns
    lobby->UpdateEarningsSpeed();
    WheelSurf* wheel = OpenWheel();
    EXPECT_FALSE(ButtonOf("Btn_gold")->interactable());
    // The handler is called directly because the button is off: it has to refuse by itself at 499
    // gold, one short of the price.
    wheel->OnClickGold();
    EXPECT_FALSE(wheel->IsSpinning());
    EXPECT_EQ(GameArchives::GoldCount(), 499);
    GameArchives::AddGold(1);
    wheel = OpenWheel();
    EXPECT_TRUE(ButtonOf("Btn_gold")->interactable());
    ButtonOf("Btn_gold")->onClick();
    EXPECT_TRUE(wheel->IsSpinning());
    EXPECT_EQ(Committed("GA-GoldCount"), "0");
    EXPECT_EQ(Committed(WheelSurf::kPrizeKey), wheel->Drawn()->key) << "the prize and the gold it cost, together";
    ButtonOf("Btn_gold")->onClick();
    ASSERT_TRUE(SpinToTheEnd(wheel));
    // The exact amount depends on the prize, which may itself be gold. What must hold is that the
    // second tap did not push the balance below zero.
    EXPECT_GE(GameArchives::GoldCount(), 0);
    EXPECT_TRUE(log.Contains("HC-WheelSurfUseGold"));
}

// A spin on a board that earns nothing could win silver worth nothing: both spins wait, saying
// why, and spend neither gold nor a free spin.
TEST_F(LuckyWheel, WhileTheBoardEarnsNothingBothSpinsAreOffAndSayWhy) {
    // Gold and free spins are both plentiful, so the empty board is the only thing that can block
    // a spin.
    GameArchives::AddGold(5000);
    ParkingPlayerPrefs::SetWheelSurfTimes(5);
    WheelSurf* wheel = OpenWheel();
    EXPECT_FALSE(ButtonOf("Btn_gold")->interactable());
    EXPECT_FALSE(ButtonOf("Btn_ads")->interactable());
    EXPECT_TRUE(wheel->tx_noincome->activeInHierarchy());
    for (const char* spin : {"gold", "video"}) {
        SCOPED_TRACE(spin);
        // Calling the handlers gets past the disabled buttons and shows that each one checks the
        // income itself.
        if (spin[0] == 'g') wheel->OnClickGold();
        else wheel->OnClickAds();
        Frames(30);
        EXPECT_FALSE(wheel->IsSpinning());
        EXPECT_EQ(Committed("GA-GoldCount"), "5000");
        EXPECT_EQ(ParkingPlayerPrefs::GetWheelSurfTimes(), 5);
        EXPECT_EQ(Toast(), StringTemplate::TextOf("@1938"));
    }
    EXPECT_EQ(Sent("rewardedVideo"), 0);
    Earning();
    // The wheel stays open while the first gun arrives, so it is told to look at the income again.
    wheel->UpdateTimes();
    EXPECT_TRUE(ButtonOf("Btn_gold")->interactable());
    EXPECT_TRUE(ButtonOf("Btn_ads")->interactable());
    EXPECT_FALSE(wheel->tx_noincome->activeInHierarchy());
}

// A video that ends after the wheel closed spends its spin, pays the drawn prize and tells it.
TEST_F(LuckyWheel, ALateVideosSpinPaysThePrizeAndTheToastSaysWhatItWas) {
    Earning();
    ParkingPlayerPrefs::SetWheelSurfTimes(3);
    const int gold = GameArchives::GoldCount();
    // The seed makes the draw the same on each run. The test still does not assume which prize it
    // is and finds it from the log.
    ZebTools::RandomSource().seed(1);
    // The wheel is not opened here, and the prize is paid within the call: the log and the toast
    // are read without running a frame.
    WheelSurf::SpinUnseen();
    EXPECT_EQ(ParkingPlayerPrefs::GetWheelSurfTimes(), 2);
    ASSERT_TRUE(log.Contains("WheelSurf: prize "));
    const DialTemplate* won = nullptr;
    // The space after the key keeps a key from matching a longer one that starts with it, as "1"
    // would match "10".
    for (const DialTemplate* row : DialTemplate::Lis())
        if (log.Contains("WheelSurf: prize " + row->key + " ")) won = row;
    ASSERT_NE(won, nullptr);
    EXPECT_EQ(Toast(), StringTemplate::TextOf(won->Description) + " " + WheelSurf::AmountText(*won));
    if (won->GiftType == 2) {
        EXPECT_EQ(GameArchives::GoldCount(), gold + won->GiftValue);
    }
}

// The prize card says how much: seconds of income in silver, gold, boost time, boxes.
TEST_F(LuckyWheel, ThePrizeCardShowsTheAmount) {
    Open();
    lobby->SpawnAPlane(1, lobby->parkingManager->GetPlace(0), false, false);  // 5 silver a second
    lobby->UpdateEarningsSpeed();
    struct Case {
        int type, value;
        const char* text;
    };
    // The silver amount depends on the board, 60 s at 5 a second being 300, which is why the gun
    // is placed first. Gold is shown as it is, boost seconds as minutes and seconds, so 90 reads
    // 01:30, and boxes as a count.
    for (const Case& c : {Case{1, 60, "+300"}, Case{2, 50, "+50"}, Case{3, 120, "+02:00"}, Case{4, 90, "+01:30"},
                          Case{5, 2, "x2"}}) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(WheelSurf::AmountText(Dial("p", 1, c.type, c.value)), c.text);
    }
    ParkingPlayerPrefs::SetWheelSurfTimes(5);
    WheelSurf* wheel = OpenWheel();
    ButtonOf("Btn_ads")->onClick();
    Frames(30);
    ASSERT_NE(wheel->Drawn(), nullptr);
    EXPECT_EQ(wheel->tx_amount->text(), WheelSurf::AmountText(*wheel->Drawn()));
    // This rules out a match between two empty texts.
    EXPECT_NE(wheel->tx_amount->text(), "");
}

TEST_F(LuckyWheel, APrizeDrawnBeforeTheGameStoppedIsPaidWhenTheLobbyIsBack) {
    const DialTemplate* gold = nullptr;
    // The table is searched for a gold row, the last one found, because its payment is a plain
    // number that needs no income or free place.
    for (const DialTemplate* row : DialTemplate::Lis())
        if (row->GiftType == 2) gold = row;
    ASSERT_NE(gold, nullptr);
    // The key is written before the lobby opens, which is the state a game stopped in the middle
    // of a spin leaves behind.
    CPlayerPrefs::SetString(WheelSurf::kPrizeKey, gold->key);
    Open();
    Frames(3);
    // The balance equals the prize exactly, so it was paid once over those three frames. The key
    // must be gone as well, or the next start would pay it again.
    EXPECT_EQ(GameArchives::GoldCount(), gold->GiftValue);
    EXPECT_FALSE(CPlayerPrefs::HasKey(WheelSurf::kPrizeKey));
    EXPECT_EQ(Committed("GA-GoldCount"), std::to_string(gold->GiftValue));
}

}  // namespace
