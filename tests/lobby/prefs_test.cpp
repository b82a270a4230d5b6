/*
 * Checks the lobby's stored player values: what they read as on a fresh store, how they are
 * written and read back, and which events a change sends. The getters and setters are static and
 * share one key-value store, so a test can write a raw value under its key and read it through a
 * getter, or use a setter and look at the stored text. Timed values are compared with the local
 * clock, which the fixture fixes and a test moves on by hand.
 */
#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "engine/services/Analytics.h"
#include "engine/services/LocalClock.h"
#include "engine/services/PlayerPrefs.h"
#include "platform/GameApplication.h"
#include "lobby/ParkingPlayerPrefs.h"
#include "support/EngineTest.h"

namespace {

using engine::PlayerPrefs;
using Parking::ParkingPlayerPrefs;

class LobbyPrefs : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // With a fixed clock two calls of Now() agree exactly, so stored times can be compared for
        // equality.
        engine::LocalClock::SetFixed({2026, 3, 7, 10, 0, 0});
        GameApplication::StartupScene = "";  // the application object stays in this scene
    }
    void TearDown() override {
        EngineTest::TearDown();
        // The scene name is static and outlives the test, so it is put back, after the base has
        // torn its scene down.
        GameApplication::StartupScene = "GameScene";
    }
    static double Now() { return engine::LocalClock::NowSeconds(); }
    static int Sent(const std::string& name) {
        int n = 0;
        for (auto& e : engine::Analytics::Sent()) n += e.name == name;
        return n;
    }
};

TEST_F(LobbyPrefs, DefaultsOnAFreshStore) {
    EXPECT_EQ(ParkingPlayerPrefs::GetNumOfPlaces(), 2);
    EXPECT_EQ(ParkingPlayerPrefs::GetShopTimes(4), 0);
    EXPECT_EQ(ParkingPlayerPrefs::GetWheelSurfTimes(), 5);
    EXPECT_EQ(ParkingPlayerPrefs::GetGainLevel(2), 2001);
    EXPECT_EQ(ParkingPlayerPrefs::GetBuyedPlane(1), 0);
    EXPECT_EQ(ParkingPlayerPrefs::GetPlayerLevel(), 1);
    EXPECT_EQ(ParkingPlayerPrefs::GetXPPoint(), 0);
    EXPECT_EQ(ParkingPlayerPrefs::GetUnlockedPlaneLevel(), 1);
    EXPECT_FALSE(ParkingPlayerPrefs::GetMergedPlane());
    EXPECT_FALSE(ParkingPlayerPrefs::IsGuideDone());
    EXPECT_FALSE(ParkingPlayerPrefs::IsSpeedX2());
    EXPECT_FALSE(ParkingPlayerPrefs::IsGainGoldX5());
    // With no time stored the free level-up is available at once.
    EXPECT_TRUE(ParkingPlayerPrefs::IsFreeLevelUp());
    EXPECT_EQ(ParkingPlayerPrefs::GetActionTime("offline_earning"), 0.0);
    // Without a stored start the elapsed time is 0, not the whole time since the clock's origin.
    EXPECT_EQ(ParkingPlayerPrefs::GetActionDeltaTime("offline_earning"), 0.0);
    // A gun never bought costs its base price made whole: 1500.4 reads as 1500.
    EXPECT_FLOAT_EQ(ParkingPlayerPrefs::GetPrice(3, 1500.4f, 0), 1500.0f);
}

TEST_F(LobbyPrefs, PriceGrowsFromTheSecondPurchase) {
    const float base = 1000.0f;
    // After n purchases the next costs base x 1.07^(n-1), whole: the first two cost the base.
    const float expected[] = {1000, 1070, 1145, 1225, 1311};
    // The price is rounded to the nearest whole number, not cut: the third purchase gives 1000 x
    // 1.07^2 = 1144.9, so 1145, and the fifth 1310.8, so 1311.
    for (int n = 1; n <= 5; ++n) {
        ParkingPlayerPrefs::SetPrice(2, base);
        EXPECT_EQ(ParkingPlayerPrefs::GetShopTimes(2), n);
        EXPECT_FLOAT_EQ(ParkingPlayerPrefs::GetPrice(3, base, 0), base);  // other levels untouched
        EXPECT_FLOAT_EQ(ParkingPlayerPrefs::GetPrice(2, base, 0), expected[n - 1]) << n;
    }
    EXPECT_EQ(PlayerPrefs::GetString("plane_price_2"), "1311");
    // The last argument is a percentage off the stored price, and the result is not made whole
    // again: 10 off 1311 gives 1179.9.
    EXPECT_FLOAT_EQ(ParkingPlayerPrefs::GetPrice(2, base, 10), 1311 * 0.9f);
}

// A purchase count at its limit stays there, and the price stops at the largest float.
TEST_F(LobbyPrefs, APurchaseCountAtItsLimitStaysAndThePriceStaysANumber) {
    // Adding one to INT_MAX would overflow, which is undefined for a signed int, so the count has
    // to stop here.
    PlayerPrefs::SetInt("plane_shop_times_2", INT_MAX);
    ParkingPlayerPrefs::SetPrice(2, 1000.0f);
    EXPECT_EQ(ParkingPlayerPrefs::GetShopTimes(2), INT_MAX);
    const std::string price = PlayerPrefs::GetString("plane_price_2");
    // Digits only: an infinite price would be stored as letters, and a large one in exponent form
    // would bring a point or a sign.
    EXPECT_EQ(price.find_first_not_of("0123456789"), std::string::npos) << price;
    EXPECT_FLOAT_EQ(ParkingPlayerPrefs::GetPrice(2, 1000.0f, 0), std::numeric_limits<float>::max());
}

TEST_F(LobbyPrefs, StoredFormsReadBack) {
    // A negative count in the store reads as 0 spins.
    PlayerPrefs::SetInt("plane_wheelsurf_times", -3);
    EXPECT_EQ(ParkingPlayerPrefs::GetWheelSurfTimes(), 0);
    PlayerPrefs::SetInt("merged_plane", 2);  // a flag is true only as 1
    EXPECT_FALSE(ParkingPlayerPrefs::GetMergedPlane());
    ParkingPlayerPrefs::SetMergedPlane();
    EXPECT_TRUE(ParkingPlayerPrefs::GetMergedPlane());

    ParkingPlayerPrefs::SetActionTime("speed_x2", Now() + 0.1);
    // Compared exactly, so the stored text must keep enough digits to give back the same double,
    // fraction included.
    EXPECT_EQ(ParkingPlayerPrefs::GetActionTime("speed_x2"), Now() + 0.1);  // round-trip text
    EXPECT_TRUE(ParkingPlayerPrefs::IsSpeedX2());
    // The stored time is the moment the boost ends, 0.1 s ahead, so one second later it is over.
    engine::LocalClock::Advance(1);
    EXPECT_FALSE(ParkingPlayerPrefs::IsSpeedX2());

    // Without a second argument the current time is stored, and the 300 s added to the clock are
    // then the elapsed time.
    ParkingPlayerPrefs::SetActionTime("offline_earning");
    engine::LocalClock::Advance(300);
    EXPECT_DOUBLE_EQ(ParkingPlayerPrefs::GetActionDeltaTime("offline_earning"), 300);

    // Text that is no number reads like a missing time, so the level-up is free, and the log names
    // the key.
    PlayerPrefs::SetString("ads_levelup_time", "garbage");
    EXPECT_TRUE(ParkingPlayerPrefs::IsFreeLevelUp());
    EXPECT_TRUE(log.Contains("ads_levelup_time"));
}

TEST_F(LobbyPrefs, GunLevelAndGuideEventsGoOutOnce) {
    // The repeated 3 is no new level and sends nothing, so the events of level 3 go out once; 4
    // then sends its own.
    for (int level : {2, 3, 3, 4}) ParkingPlayerPrefs::SetUnlockedPlaneLevel(level);
    EXPECT_EQ(ParkingPlayerPrefs::GetUnlockedPlaneLevel(), 4);
    EXPECT_EQ(Sent("HC-Compound3LevelGun"), 1);
    EXPECT_EQ(Sent("HC-UnlockedGunLevel=3"), 1);
    EXPECT_EQ(Sent("HC-UnlockedGunLevel=4"), 1);
    ParkingPlayerPrefs::SetReturnedPlane();
    // The guide is already over at the second call, so its end is not reported again.
    ParkingPlayerPrefs::SetReturnedPlane();
    EXPECT_EQ(Sent("HC-GuideEnd"), 1);
    EXPECT_TRUE(ParkingPlayerPrefs::IsGuideDone());
}

}  // namespace
