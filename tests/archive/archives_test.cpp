/*
 * Drives the player profile in GameArchives through its static calls, then reads the outcome both
 * from its getters and from the raw stored keys. Both are needed because the getters can answer
 * from memory or clamp what they read, while the stored keys show what the next run will find.
 * NewRun saves, resets the engine and reopens the same store, which separates what lasts across
 * runs from what lasts for one. Init comes before the profile is used, except where a test is
 * about what happens to a store or an event before it.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ArchiveTest.h"
#include "archive/ArchivePlatform.h"
#include "archive/CurrencyController.h"
#include "engine/services/Social.h"
#include "lobby/ParkingPlayerPrefs.h"

namespace {

using engine::PlayerPrefs;
using Parking::ParkingPlayerPrefs;

class ArchiveProfile : public ArchiveTest {};

// The raw keys are read through Int, which answers -99 for a key that is absent, so a 1, 5 or 0
// here proves that Init wrote the default and that no getter merely supplied it.
TEST_F(ArchiveProfile, FreshStoreDefaults) {
    GameArchives::Init();
    EXPECT_EQ(GameArchives::GoldCount(), 0);
    EXPECT_EQ(GameArchives::GemCount(), 0);
    EXPECT_EQ(GameArchives::LevelIndex(), 1);
    EXPECT_EQ(GameArchives::MaxHellLevelIndex(), 1);
    EXPECT_EQ(GameArchives::BountyTimes(), 3);
    EXPECT_EQ(GameArchives::PlayerModel(), "1001");
    EXPECT_TRUE(GameArchives::IsUnlockModel("1001"));
    EXPECT_EQ(GameArchives::LoginTimes(), 1);
    // This key marks the store as already wiped. It has to be written on a new store too, or the
    // next run would clear the player's progress.
    EXPECT_EQ(Int("GA-Clean-2019-9-10"), 1);
    EXPECT_EQ(Int("GA-LoginTimes"), 1);
    EXPECT_EQ(PlayerPrefs::GetString("GA-LastLoginDate"), "2026-3-7");
    EXPECT_EQ(Int("plane_wheelsurf_times"), 5);
    EXPECT_EQ(Int("GA-GoldCount"), 0);
}

// Init compares the stored login date with today's as text. Equal dates keep the lowered
// allowances of 1 and 2; any other date counts a login and puts them back to 3 and 5. Gold is not
// an allowance and stays at 10.
TEST_F(ArchiveProfile, LoginDaysResetTheDailyAllowances) {
    GameArchives::Init();
    GameArchives::AddGold(10);
    GameArchives::SetBountyTimes(1);
    ParkingPlayerPrefs::SetWheelSurfTimes(2);

    NewRun();  // same date: nothing is reset
    GameArchives::Init();
    EXPECT_EQ(GameArchives::LoginTimes(), 1);
    EXPECT_EQ(GameArchives::BountyTimes(), 1);
    EXPECT_EQ(ParkingPlayerPrefs::GetWheelSurfTimes(), 2);
    EXPECT_EQ(GameArchives::GoldCount(), 10);

    NewRun(1);
    GameArchives::Init();
    EXPECT_EQ(GameArchives::LoginTimes(), 2);
    EXPECT_EQ(GameArchives::BountyTimes(), 3);
    EXPECT_EQ(ParkingPlayerPrefs::GetWheelSurfTimes(), 5);
    EXPECT_EQ(PlayerPrefs::GetString("GA-LastLoginDate"), "2026-3-8");

    // The clock goes from 8 March back to 5 March. The dates differ, which is enough: there is no
    // test for a later day, so the count goes from 2 to 3.
    NewRun(-3);  // a clock moved back is another day too
    GameArchives::Init();
    EXPECT_EQ(GameArchives::LoginTimes(), 3);
}

// The stored login date is overwritten before the second Init, so an Init that looked at it again
// would count a second login and refill the bounties. The 0 and the 1 show that the repeated call
// leaves both alone.
TEST_F(ArchiveProfile, InitRunsOncePerRun) {
    GameArchives::Init();
    GameArchives::SetBountyTimes(0);
    PlayerPrefs::SetString("GA-LastLoginDate", "");
    GameArchives::Init();
    EXPECT_EQ(GameArchives::BountyTimes(), 0);
    EXPECT_EQ(GameArchives::LoginTimes(), 1);
}

// A store with values but without the guard key is wiped by the first Init. The early read puts
// the 5m balance into CurrencyController's memory, so the wipe must drop that copy as well.
TEST_F(ArchiveProfile, OldStoreIsWipedOnceAndNothingCachedIsWrittenBack) {
    PlayerPrefs::SetInt("GA-GoldCount", 50);
    PlayerPrefs::SetInt("GA-LevelIndex", 9);
    PlayerPrefs::SetString("silver", "0,0,5,0,0,0,0,0,0,0,0,0");
    EXPECT_EQ(CurrencyController::GetTextBalance(0), "5m");  // read before the wipe

    GameArchives::Init();
    EXPECT_EQ(GameArchives::GoldCount(), 0);
    EXPECT_EQ(GameArchives::LevelIndex(), 1);
    // The credit lands on the default of 2000 and gives 2001, stored as "1,2" with the lowest
    // group first. Had the old balance stayed in memory, 5000001 would be stored as "1,0,5".
    CurrencyController::CreditBalance(0, 1.0f);
    EXPECT_EQ(PlayerPrefs::GetString("silver"), "1,2,0,0,0,0,0,0,0,0,0,0");

    GameArchives::AddGold(7);

    NewRun();
    GameArchives::Init();  // the guard holds: no second wipe
    EXPECT_EQ(GameArchives::GoldCount(), 7);
    EXPECT_EQ(CurrencyController::GetTextBalance(0), "2.001k");
}

// The event goes out before Init, which wipes a store that has no guard key yet. Its "already
// sent" key must outlive that wipe, or the second run would send the event again. The list of sent
// events starts empty in each run, hence 1 and then 0.
TEST_F(ArchiveProfile, LoadGameBeforeInitIsSentOnceAcrossRuns) {
    for (int run = 0; run < 2; ++run) {
        if (run) NewRun();
        GameArchives::SendSingleUseData("HC", "LoadGame", true);  // the application's wake step
        GameArchives::Init();                                     // the first scene
        EXPECT_EQ(Sent("HC-LoadGame"), run == 0 ? 1 : 0);
    }
    EXPECT_EQ(Int("HC-LoadGame"), 1);
}

// With true as the last argument the event is sent once and a key of its name is stored; with
// false it is sent at each call and leaves no key. Two rounds therefore give one and two events.
TEST_F(ArchiveProfile, SingleUseEvents) {
    GameArchives::Init();
    for (int i = 0; i < 2; ++i) {
        GameArchives::SendSingleUseData("HC", "EnterMainPanel", true);
        GameArchives::SendSingleUseData("HC", "WheelSurfUseGold", false);
    }
    EXPECT_EQ(Sent("HC-EnterMainPanel"), 1);
    EXPECT_EQ(Int("HC-EnterMainPanel"), 1);
    EXPECT_EQ(Sent("HC-WheelSurfUseGold"), 2);
    EXPECT_FALSE(PlayerPrefs::HasKey("HC-WheelSurfUseGold"));
    const auto& last = engine::Analytics::Sent().back();
    ASSERT_TRUE(last.parameters.has_value());
    EXPECT_EQ(engine::ParamsText(*last.parameters), "data:WheelSurfUseGold ");
}

// A debit is all or nothing: 5 from 3 is refused and the 3 stay whole. A price equal to the
// balance is accepted and leaves 0.
TEST_F(ArchiveProfile, ADebitLargerThanTheBalanceIsRefused) {
    GameArchives::Init();
    GameArchives::AddGold(3);
    EXPECT_FALSE(GameArchives::UseGold(5));
    EXPECT_EQ(GameArchives::GoldCount(), 3);
    EXPECT_TRUE(GameArchives::UseGold(3));
    EXPECT_EQ(Int("GA-GoldCount"), 0);
    GameArchives::AddGem(2);
    EXPECT_FALSE(GameArchives::UseGem(4));
    EXPECT_EQ(Int("GA-GemCount"), 2);
}

// Sums past either end of an int stop at that end and do not wrap, in memory and in the store
// alike. The hardest case is a debit of the smallest int: 0 minus -2147483648 is 2147483648, one
// more than an int holds, so the balance becomes 2147483647.
TEST_F(ArchiveProfile, GoldAndGemCreditsStopAtTheIntsLimits) {
    GameArchives::Init();
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    struct Case {
        bool gold, debit;
        int start, count, after;
    } cases[] = {
        {true, false, kMax - 1, 5, kMax},
        {true, false, kMax, kMax, kMax},
        {true, false, kMin + 1, -5, kMin},
        {true, true, 0, kMin, kMax},  // paying a negative price credits
        {false, false, kMax - 2, 3, kMax},
        {false, false, kMin, -1, kMin},
        {false, true, 7, kMin, kMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.gold ? "gold " : "gems ") << c.start << (c.debit ? " - " : " + ") << c.count);
        if (c.gold) {
            GameArchives::SetGoldCount(c.start);
            // A negative price is never above the starting balances used here, so the debit is
            // accepted and has to return true.
            if (c.debit) EXPECT_TRUE(GameArchives::UseGold(c.count));
            else GameArchives::AddGold(c.count);
        } else {
            GameArchives::SetGemCount(c.start);
            if (c.debit) EXPECT_TRUE(GameArchives::UseGem(c.count));
            else GameArchives::AddGem(c.count);
        }
        EXPECT_EQ(c.gold ? GameArchives::GoldCount() : GameArchives::GemCount(), c.after);
        EXPECT_EQ(Int(c.gold ? "GA-GoldCount" : "GA-GemCount"), c.after);
    }
}

// A stored level of 2147483647 is first read as kMaxLevel, one less, and the win leaves it there,
// so the stored value goes down by one. Experience has no such reserve: 2147483646 plus 10 stops
// at the largest int itself.
TEST_F(ArchiveProfile, LevelAndExperienceStopAtTheLargestInt) {
    GameArchives::Init();
    constexpr int kMax = std::numeric_limits<int>::max();
    engine::PlayerPrefs::SetInt("GA-LevelIndex", kMax);
    GameArchives::AddLevelIndex();
    EXPECT_EQ(GameArchives::LevelIndex(), GameArchives::kMaxLevel) << "the last level a win can follow";
    EXPECT_EQ(Int("GA-LevelIndex"), GameArchives::kMaxLevel);
    GameArchives::AddExp(kMax - 1);
    GameArchives::AddExp(10);
    EXPECT_EQ(GameArchives::PlayerExp, kMax);
    EXPECT_EQ(Int("GA-PlayerExp"), kMax);
}

// Levels stored out of range (an edited store, another version's) read as the nearest level
// that plays, and a win goes on from there; values in range read as stored.
TEST_F(ArchiveProfile, StoredLevelsOutOfRangeReadAsTheNearestThatPlays) {
    GameArchives::Init();
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    const struct {
        const char* key;
        int stored, reads, afterWin;  // afterWin: what is stored after the next win
    } cases[] = {
        {"GA-LevelIndex", -5, 1, 2},
        {"GA-LevelIndex", 0, 1, 2},
        {"GA-LevelIndex", kMin, 1, 2},
        {"GA-LevelIndex", 99999, 99999, 100000},
        {"GA-LevelIndex", kMax, GameArchives::kMaxLevel, GameArchives::kMaxLevel},
        {"GA-HellLevelIndex", -5, 1, 2},
        {"GA-HellLevelIndex", 40, 40, 41},
        {"GA-HellLevelIndex", kMax, GameArchives::kMaxLevel, kMax},  // not above the best: nothing stored
        {"GA-OverLevelGroup", -3, 0, 1},
        {"GA-OverLevelGroup", 51, 51, 52},
        {"GA-OverLevelGroup", kMax, GameArchives::kMaxLevelGroup, GameArchives::kMaxLevelGroup},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.stored);
        engine::PlayerPrefs::SetInt(c.key, c.stored);
        const std::string key = c.key;
        // Reads through the getter that belongs to the key, so that the clamping under test is
        // applied. It is called again below for the Hell level.
        auto read = [&] {
            return key == "GA-LevelIndex"       ? GameArchives::LevelIndex()
                   : key == "GA-HellLevelIndex" ? GameArchives::MaxHellLevelIndex()
                                                : GameArchives::OverLevelGroup();
        };
        EXPECT_EQ(read(), c.reads);
        // A win counts on from the value as read, not as stored: -5 reads as 1, so 2 is stored.
        // The Hell setter takes the new level itself, and the saturating sum keeps the step from
        // overflowing at the top.
        if (key == "GA-LevelIndex") GameArchives::AddLevelIndex();
        else if (key == "GA-HellLevelIndex") GameArchives::SetMaxHellLevelIndex(SaturatingAdd(read(), 1));
        else GameArchives::AddOverLevelGroup();
        EXPECT_EQ(Int(c.key), c.afterWin);
    }
    // Four of the rows store an unsound "GA-LevelIndex" (-5, 0, the smallest and the largest int),
    // yet one line is logged, for the first of them.
    EXPECT_EQ(log.Count("\"GA-LevelIndex\" holds -5, outside 1 to 2147483646; read as 1"), 1) << "logged once a run";
    EXPECT_EQ(log.Count("\"GA-LevelIndex\" holds"), 1);
}

// The event carries the level just passed, 1, while the leaderboard gets the level reached, 2.
TEST_F(ArchiveProfile, LevelsAndLeaderboards) {
    GameArchives::Init();
    ArchivePlatform::SetLeaderboardSupported(true);
    engine::Social::SetAuthenticated(true);
    GameArchives::AddLevelIndex();
    EXPECT_EQ(GameArchives::LevelIndex(), 2);
    EXPECT_EQ(Sent("HC-Pass_Level_1"), 1);
    EXPECT_EQ(engine::Social::LocalScores("RanKing01"), std::vector<long long>{2});

    GameArchives::SetMaxHellLevelIndex(4);
    // A result below the best is dropped: the best stays 4 and no second score reaches the
    // leaderboard.
    GameArchives::SetMaxHellLevelIndex(3);
    EXPECT_EQ(GameArchives::MaxHellLevelIndex(), 4);
    EXPECT_EQ(engine::Social::LocalScores("Ranking03"), std::vector<long long>{4});
}

// Gun 1001 is already the selected one, so choosing it again stores no change mark. The mark comes
// with 1003 and stays after the return to 1001.
TEST_F(ArchiveProfile, SelectingAnotherGunIsRemembered) {
    GameArchives::Init();
    GameArchives::SetSelectModel("1001");
    EXPECT_EQ(Int("GA-ChangeModel"), -99);
    GameArchives::SetSelectModel("1003");
    GameArchives::SetSelectModel("1001");
    EXPECT_EQ(Int("GA-ChangeModel"), 1);
    EXPECT_EQ(PlayerPrefs::GetString("GA-PlayerModel"), "1001");
}

// The first time is a record because none is stored; after that only a shorter one is, so 600
// fails against 500 and 400 replaces it. The new run shows that the record was stored.
TEST_F(ArchiveProfile, FastestRoundTime) {
    GameArchives::Init();
    using T = GameArchives::TimeSpan;
    EXPECT_TRUE(GameArchives::SetPlayerGameNewTime(T{500}));
    EXPECT_FALSE(GameArchives::SetPlayerGameNewTime(T{600}));
    EXPECT_TRUE(GameArchives::SetPlayerGameNewTime(T{400}));
    NewRun();
    GameArchives::Init();
    EXPECT_EQ(GameArchives::PlayerFastestTime(), T{400});
}

}  // namespace
