// Whole-game runs of the parking lobby's shop, gift boxes, parachute, new-gun dialog and
// backpack, from stores past the tutorial.
#include <cstdlib>
#include <utility>

#include "GameRunTest.h"
#include "engine/services/LocalClock.h"

namespace {

using engine::PlayerPrefs;

class LobbyDialogsRun : public GameRunTest {
protected:
    void TearDown() override {
        ::unsetenv("GOLDSHOT_VIDEO");
        GameRunTest::TearDown();
    }
    // A player at campaign level 12 whose lobby opens by itself, past its tutorial, with the
    // highest gun `highest` and the board `board` (the save document).
    void StoreWithLobby(int highest, const std::string& board = R"({"listPlanes":[],"listBoxes":[],"listCaches":[]})") {
        StoreAtLevel(12);
        OpenStore();
        PlayerPrefs::SetInt("GA-UnlockParkingController", 1);
        PlayerPrefs::SetInt("returned_plane", 1);
        PlayerPrefs::SetInt("unlocked_plane", highest);
        PlayerPrefs::SetInt("player_level", 20);  // merges raise no level: no level-up dialog in the way
        PlayerPrefs::SetString("saved_list_planes", board);
        PlayerPrefs::Close();
    }
    static std::string TwoGuns(int level) {
        const std::string gun = R"({"level":)" + std::to_string(level) + R"(,"parkingIndex":)";
        return R"({"listPlanes":[)" + gun + "0}," + gun + R"(1}],"listBoxes":[],"listCaches":[]})";
    }
    static bool Has(const std::string& board, const std::string& entry) { return board.find(entry) != std::string::npos; }
};

TEST_F(LobbyDialogsRun, GunsBoughtInTheShopForSilverAndGoldAndABoxUpgradedByVideo) {
    StoreWithLobby(7);
    OpenStore();
    PlayerPrefs::SetInt("GA-GoldCount", 1000);
    PlayerPrefs::SetInt("num_of_places", 6);
    PlayerPrefs::SetString("silver", "0,0,5,0,0,0,0,0,0,0,0,0");
    PlayerPrefs::Close();
    GameRun run = Game(600, "lobby_shop_and_box.txt");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(run.Count("Analytics event rewardedVideo : action:finish from:FreeLevelUp"), 1) << run.log;
    EXPECT_TRUE(run.Logged("HC-CloseFreeLevelUp : data:2*To*3")) << run.log;
    OpenStore();
    const std::string board = PlayerPrefs::GetString("saved_list_planes", "");
    EXPECT_TRUE(Has(board, R"({"level":3,"parkingIndex":0})")) << "the level-2 box opened one level higher\n" << board;
    EXPECT_TRUE(Has(board, R"({"level":4,"parkingIndex":1})")) << board;
    EXPECT_EQ(PlayerPrefs::GetInt("GA-GoldCount", 0), 400);
    EXPECT_EQ(PlayerPrefs::GetInt("plane_shop_times_2", 0), 1);
    EXPECT_NE(PlayerPrefs::GetString("ads_levelup_time", ""), "") << "the free upgrade rests for 30 s";
}

// A double tap on the privileges tab's buy button: the first tap buys the income privilege's
// level 1 (15k), the second, 0.1 s later, finds the re-sorted rows and buys nothing.
TEST_F(LobbyDialogsRun, ADoubleTapInTheShopsPrivilegesBuysOnce) {
    StoreWithLobby(7);
    OpenStore();
    PlayerPrefs::SetString("silver", "0,100,0,0,0,0,0,0,0,0,0,0");
    PlayerPrefs::Close();
    GameRun run = Game(300, "lobby_shop_privilege_double_tap.txt");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.Logged("HC-ShopPrivilegeLevelType1=2")) << run.log;
    EXPECT_FALSE(run.Logged("HC-ShopPrivilegeLevelType1=3")) << run.log;
    OpenStore();
    EXPECT_EQ(PlayerPrefs::GetInt("unlocked_gainlevel_1", 0), 1002);
    EXPECT_GE(Silver(), 85000) << "one level paid";
    EXPECT_LT(Silver(), 86000) << PlayerPrefs::GetString("silver", "");
}

// Saves build/screenshots/lobby_x2_past_an_hour.png: the x2 boost with 1:02:05 left, under the
// speed-up button and in its dialog, whose gold offer finds the boost full.
TEST_F(LobbyDialogsRun, TheX2CountdownPastAnHourAndAFullBoostsOffer) {
    StoreWithLobby(3, TwoGuns(1));
    OpenStore();
    PlayerPrefs::SetInt("GA-GoldCount", 1000);
    const double end = engine::LocalClock::NowSeconds() + 3725;
    PlayerPrefs::SetString("speed_x2_time", std::to_string(end));
    PlayerPrefs::Close();
    const auto shot = Screenshot("lobby_x2_past_an_hour.png");
    GameRun run = Game(200, "lobby_x2_past_an_hour.txt", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_FALSE(run.Logged("HC-SpeedUpUseGold")) << "no room for a step\n" << run.log;
    ExpectPicture(shot, run);
    OpenStore();
    EXPECT_EQ(PlayerPrefs::GetInt("GA-GoldCount", 0), 1000);
    EXPECT_NEAR(std::stod(PlayerPrefs::GetString("speed_x2_time", "0")), end, 1.0) << "the boost as it was";
}

TEST_F(LobbyDialogsRun, AParachutesSpeedBoostTakenByVideo) {
    StoreWithLobby(3, TwoGuns(1));
    GameRun run = Game(6900, "lobby_parachute_x2.txt");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(run.Count("Paradrop: reward 1 taken"), 1) << run.log;
    EXPECT_TRUE(run.Logged("HC-ParadropPlayAds")) << run.log;
    OpenStore();
    EXPECT_NE(PlayerPrefs::GetString("speed_x2_time", ""), "") << "the x2 boost's end is stored";
}

TEST_F(LobbyDialogsRun, ANewGunTakenByVideoPickedInTheBackpackWinsTheCampaignsFirstMap) {
    StoreWithLobby(2, TwoGuns(2));
    GameRun run = Game(1500, "lobby_new_gun_backpack.txt");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.Logged("HC-NewWeaponPlayAds")) << run.log;
    const size_t other = run.log.find("Backpack: gun 1002 picked");
    ASSERT_NE(other, std::string::npos) << run.log;
    EXPECT_NE(run.log.find("Backpack: gun 1003 picked", other), std::string::npos) << run.log;
    // The level's time is the wall clock's (a slow machine takes a second or more).
    EXPECT_TRUE(run.Logged("armsUse:1003=1 model:BasicMode")) << "map 1 won with the rifle\n" << run.log;
    OpenStore();
    EXPECT_EQ(PlayerPrefs::GetInt("unlocked_plane", 0), 3);
    EXPECT_GE(PlayerPrefs::GetInt("GA-GoldCount", 0), 1000) << "1000 for the new gun, and the map's coins";
    EXPECT_EQ(PlayerPrefs::GetString("GA-PlayerModel", ""), "1003");
    EXPECT_EQ(PlayerPrefs::GetInt("GA-LevelIndex", 0), 13);
}

// Saves build/screenshots/lobby_shop.png: the shop's guns with a highest gun of 7.
TEST_F(LobbyDialogsRun, ScreenshotOfTheShop) {
    StoreWithLobby(7);
    const auto shot = Screenshot("lobby_shop.png");
    GameRun run = Game(200, "lobby_shop_and_box.txt", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(run.status, 0) << run.log;
    ExpectPicture(shot, run);
}

// Saves build/screenshots/lobby_free_upgrade.png: a tapped box's offer of a gun a level higher.
TEST_F(LobbyDialogsRun, ScreenshotOfTheFreeUpgrade) {
    StoreWithLobby(7);
    OpenStore();
    PlayerPrefs::SetInt("GA-GoldCount", 1000);
    PlayerPrefs::SetString("silver", "0,0,5,0,0,0,0,0,0,0,0,0");
    PlayerPrefs::Close();
    const auto shot = Screenshot("lobby_free_upgrade.png");
    GameRun run = Game(325, "lobby_shop_and_box.txt", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(run.status, 0) << run.log;
    ExpectPicture(shot, run);
}

// Saves build/screenshots/lobby_backpack.png: the carousel of the guns reached.
TEST_F(LobbyDialogsRun, ScreenshotOfTheBackpack) {
    StoreWithLobby(2, TwoGuns(2));
    const auto shot = Screenshot("lobby_backpack.png");
    GameRun run = Game(380, "lobby_new_gun_backpack.txt", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(run.status, 0) << run.log;
    ExpectPicture(shot, run);
}

// Videos that report after their dialog closed: the new gun's doubled gold is paid once, when
// the video ends; the extra Bounty game starts nothing and waits as an entry.
TEST_F(LobbyDialogsRun, AVideoThatFinishesAfterItsDialogClosedPaysOnceAndStartsNothing) {
    StoreWithLobby(2, TwoGuns(2));
    OpenStore();
    PlayerPrefs::SetInt("GA-GoldCount", 0);
    PlayerPrefs::SetInt("GA-BountyTimes", 0);
    const engine::LocalDateTime today = engine::LocalClock::Now();  // today's entries are used up
    PlayerPrefs::SetString("GA-LastLoginDate", std::to_string(today.year) + "-" + std::to_string(today.month) + "-" +
                                                   std::to_string(today.day));
    PlayerPrefs::SetInt("player_level", 20);  // no level-up dialog in the way
    PlayerPrefs::Close();
    ::setenv("GOLDSHOT_VIDEO", "late:2", 1);
    GameRun run = Game(900, "lobby_late_videos.txt");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(run.Count("a video finished after its screen closed; it pays what it was watched for"), 2) << run.log;
    EXPECT_EQ(run.Count("Analytics event rewardedVideo : action:finish from:NewWeapon"), 1) << run.log;
    EXPECT_FALSE(run.Logged("mode 1002 (BountyMode) chosen")) << run.log;
    OpenStore();
    EXPECT_EQ(PlayerPrefs::GetInt("GA-GoldCount", 0), 1000) << "500 on closing, 500 when the video ended";
    EXPECT_EQ(PlayerPrefs::GetInt("GA-BountyTimes", 0), 1) << "the late video's game kept as an entry";
    EXPECT_EQ(PlayerPrefs::GetString("GA-PlayerModel", ""), "1003");
}

// A board that earns nothing: the wheel's gold spin and the income-time offers take no gold.
TEST_F(LobbyDialogsRun, AnEmptyBoardsGoldSpinAndIncomeTimeTakeNoGold) {
    StoreWithLobby(3);
    OpenStore();
    PlayerPrefs::SetInt("GA-GoldCount", 60000);
    PlayerPrefs::Close();
    GameRun run = Game(300, "lobby_empty_board_gold.txt");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_FALSE(run.Logged("HC-WheelSurfUseGold")) << run.log;
    EXPECT_FALSE(run.Logged("HC-TimeProps_")) << run.log;
    OpenStore();
    EXPECT_EQ(PlayerPrefs::GetInt("GA-GoldCount", 0), 60000);
}

// Saves build/screenshots/lobby_wheel_no_income.png and lobby_time_no_income.png: the gold spin
// and the income-time offers off on an empty board, with the reason.
TEST_F(LobbyDialogsRun, ScreenshotsOfTheEmptyBoardsOffers) {
    StoreWithLobby(3);
    OpenStore();
    PlayerPrefs::SetInt("GA-GoldCount", 60000);
    PlayerPrefs::Close();
    for (auto [name, frames] : {std::pair<const char*, int>{"lobby_wheel_no_income.png", 165}, {"lobby_time_no_income.png", 270}}) {
        const auto shot = Screenshot(name);
        GameRun run = Game(frames, "lobby_empty_board_gold.txt", "--screenshot '" + shot.string() + "'");
        EXPECT_EQ(run.status, 0) << run.log;
        ExpectPicture(shot, run);
    }
}

}  // namespace
