// Whole-game runs of the economy's pop-ups: the lucky wheel, the offline earnings, an achievement
// claimed and the timed gift chest.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "GameRunTest.h"
#include "engine/render/Texture.h"
#include "support/EngineTest.h"
#include "engine/services/LocalClock.h"

namespace {

using engine::PlayerPrefs;

class EconomyRun : public GameRunTest {
protected:
    void TearDown() override {
        ::unsetenv("GOLDSHOT_VIDEO");
        ::unsetenv("GOLDSHOT_GAME_CLOCK");
        GameRunTest::TearDown();
    }
    // A player at campaign level 12 whose lobby opens by itself, past its tutorial, with two
    // level-`level` guns on the board.
    void StoreWithLobby(int level) {
        StoreAtLevel(12);
        OpenStore();
        const std::string gun = R"({"level":)" + std::to_string(level) + R"(,"parkingIndex":)";
        PlayerPrefs::SetInt("GA-UnlockParkingController", 1);
        PlayerPrefs::SetInt("returned_plane", 1);
        PlayerPrefs::SetInt("unlocked_plane", level);
        PlayerPrefs::SetString("saved_list_planes", R"({"listPlanes":[)" + gun + "0}," + gun + R"(1}],"listBoxes":[],"listCaches":[]})");
        PlayerPrefs::Close();
    }
    // A player at level 3 without the lobby, whose first gift of the chest is ready in `seconds`.
    void StoreWithTheFirstGiftIn(double seconds) {
        LobbyOff();
        StoreAtLevel(3);
        OpenStore();
        PlayerPrefs::SetInt("GA-SignLevel", 1001);
        const int64_t ticks = engine::LocalDateTime::FromWallSeconds(Now() + seconds).Ticks();
        PlayerPrefs::SetString("GA-SignInTime", std::to_string(ticks));
        PlayerPrefs::Close();
    }
    static double Now() { return engine::LocalClock::NowSeconds(); }
};

TEST_F(EconomyRun, TheLuckyWheelSpunForAVideoAndForGold) {
    StoreWithLobby(1);
    OpenStore();
    PlayerPrefs::SetInt("GA-GoldCount", 600);
    PlayerPrefs::Close();
    GameRun run = Game(1800, "lobby_wheel.txt");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(run.Count("Analytics event rewardedVideo : action:finish from:WheelSurf"), 1) << run.log;
    EXPECT_TRUE(run.Logged("HC-WheelSurfPlayAdsTimes=1")) << run.log;
    EXPECT_EQ(run.Count("Analytics event HC-WheelSurfUseGold"), 1) << "a gold tap during the spin does nothing\n" << run.log;
    // The seeds draw 300 s of income, then 120 s of double income.
    EXPECT_TRUE(run.Logged("WheelSurf: prize 8 (type 1, 300)")) << run.log;
    EXPECT_TRUE(run.Logged("WheelSurf: prize 3 (type 3, 120)")) << run.log;
    OpenStore();
    EXPECT_EQ(PlayerPrefs::GetInt("plane_wheelsurf_times", 0), 4);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-GoldCount", 0), 100);
    EXPECT_GT(std::stod(PlayerPrefs::GetString("speed_x2_time", "0")), Now() + 60);
    EXPECT_FALSE(PlayerPrefs::HasKey("wheel_prize")) << "both prizes paid";
}

TEST_F(EconomyRun, BackAfterTenMinutesTheOfflineSilverIsTakenWithTheGoldOffer) {
    StoreWithLobby(1);  // 10 silver a second
    OpenStore();
    PlayerPrefs::SetInt("GA-GoldCount", 1500);
    PlayerPrefs::SetString("silver", "0,0,0,0,0,0,0,0,0,0,0,0");
    PlayerPrefs::SetString("offline_earning_time", std::to_string(Now() - 600));
    PlayerPrefs::Close();
    GameRun run = Game(400, "lobby_offline_gold.txt");
    EXPECT_EQ(run.status, 0) << run.log;
    OpenStore();
    EXPECT_EQ(PlayerPrefs::GetInt("GA-GoldCount", 0), 500);
    // 6000 or a little more away (the game's start takes wall time), paid three times, and the
    // board's income while the run went on; a fourth time would be 24000.
    EXPECT_GE(Silver(), 18000) << PlayerPrefs::GetString("silver", "");
    EXPECT_LT(Silver(), 21000) << "the close after the offer paid nothing more\n" << PlayerPrefs::GetString("silver", "");
    EXPECT_GT(std::stod(PlayerPrefs::GetString("offline_earning_time", "0")), Now() - 60) << "the time away is paid";
}

// Saves build/screenshots/lobby_offline.png: the dialog with its offers.
TEST_F(EconomyRun, ScreenshotOfTheOfflineEarnings) {
    StoreWithLobby(1);
    OpenStore();
    PlayerPrefs::SetString("offline_earning_time", std::to_string(Now() - 600));
    PlayerPrefs::Close();
    ExpectScreenshot("lobby_offline.png", 170, "");
}

TEST_F(EconomyRun, AnAchievementReachedByWinningALevelIsClaimedInTheHomeMenusList) {
    LobbyOff();
    StoreAtLevel(9);  // on campaign map 1
    OpenStore();
    PlayerPrefs::SetInt("GA-Gift-gameStart01", 1);  // the first day's gold taken before
    PlayerPrefs::Close();
    GameRun run = Game(1140, "achievement_level10.txt");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.Logged("levelend")) << run.log;
    EXPECT_EQ(run.Count("Analytics event Achievement : id:arrive01"), 1) << run.log;
    OpenStore();
    EXPECT_EQ(PlayerPrefs::GetInt("GA-LevelIndex", 0), 10);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-Gift-arrive01", 0), 1);
    EXPECT_GE(PlayerPrefs::GetInt("GA-GoldCount", 0), 100) << "the row's 100 gold, and the map's coins";
}

TEST_F(EconomyRun, TheGiftChestShortenedByVideoOpensAndPays) {
    StoreWithTheFirstGiftIn(1.5 * 3600);
    GameRun run = Game(400, "gift_chest_video.txt");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(run.Count("Analytics event rewardedVideo : action:finish from:SignInBtn tempkey:1001"), 1) << run.log;
    EXPECT_EQ(run.Count("Analytics event SignInGift : gift:1"), 1) << run.log;
    OpenStore();
    EXPECT_EQ(PlayerPrefs::GetInt("GA-GoldCount", 0), 50) << "gift 1001's gold";
    EXPECT_EQ(PlayerPrefs::GetInt("GA-SignLevel", 0), 1002);
    const double next = engine::LocalDateTime::FromTicks(std::stoll(PlayerPrefs::GetString("GA-SignInTime", "0"))).WallSeconds();
    EXPECT_NEAR(next, Now() + 10 * 60, 30) << "gift 1002 waits its 10 minutes";
}

// Saves build/screenshots/gift_chest.png: the chest's waiting panel with its countdown.
TEST_F(EconomyRun, ScreenshotOfTheGiftChestsWaitingPanel) {
    StoreWithTheFirstGiftIn(1.5 * 3600);
    ExpectScreenshot("gift_chest.png", 170, "gift_chest_video.txt");
}

// Saves build/screenshots/lobby_wheel.png: the dial turning.
TEST_F(EconomyRun, ScreenshotOfTheLuckyWheel) {
    StoreWithLobby(1);
    ExpectScreenshot("lobby_wheel.png", 400, "lobby_wheel.txt");
}

// Without the lobby: a gun unlocked by its videos opens its share panel, and the picture shared
// is the game's scene through the camera "Camera", not a picture of one colour. Without the
// lobby the gems are paid: one for each video, five for the share.
TEST_F(EconomyRun, WithoutTheLobbyTheSharedPictureShowsTheScene) {
    LobbyOff();
    StoreAtLevel(7);
    OpenStore();
    PlayerPrefs::SetInt("GA-GemCount", 56);
    PlayerPrefs::Close();
    ::setenv("GOLDSHOT_VIDEO", "always", 1);
    GameRun run = Game(480, "lobby_off_share.txt");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.Logged("unlockGun : key:1013")) << run.log;
    EXPECT_FALSE(run.Logged("no \"Camera\" to capture")) << run.log;
    const std::string png = testing_support::ReadFile(mData / "temp_share_image.png");
    engine::Texture2D picture;
    ASSERT_TRUE(picture.LoadImage(reinterpret_cast<const uint8_t*>(png.data()), png.size())) << run.log;
    ASSERT_GT(picture.width(), 0);
    const engine::Color first = picture.GetPixel(0, 0);
    int differ = 0;
    for (int y = 0; y < picture.height(); y += 7)
        for (int x = 0; x < picture.width(); x += 7) {
            const engine::Color c = picture.GetPixel(x, y);
            differ += std::abs(c.r - first.r) + std::abs(c.g - first.g) + std::abs(c.b - first.b) > 0.1f;
        }
    EXPECT_GT(differ, 100) << "a picture of the scene, not of one colour";
    OpenStore();
    EXPECT_EQ(PlayerPrefs::GetInt("GA-GemCount", 0), 56 + 2 + 5) << "a gem for each video, five for the share";
}

// Saves build/screenshots/home_lobby_off.png: the home menu without the lobby, its gold and gem
// counters side by side.
TEST_F(EconomyRun, ScreenshotOfTheHomeMenuWithoutTheLobby) {
    LobbyOff();
    StoreAtLevel(7);
    OpenStore();
    PlayerPrefs::SetInt("GA-GoldCount", 1234);
    PlayerPrefs::SetInt("GA-GemCount", 56);
    PlayerPrefs::Close();
    ExpectScreenshot("home_lobby_off.png", 90, "");
}

// GOLDSHOT_GAME_CLOCK=1: the game's clock moves with game time, so 70 s of frames (a few
// seconds of a headless run) reach the chest's first gift, due in a minute, and a tap opens it;
// without the setting the run's few seconds do not.
TEST_F(EconomyRun, WithTheGameClockAScriptReachesTheGiftChest) {
    for (bool follows : {true, false}) {
        SCOPED_TRACE(follows ? "the game's clock" : "the real clock");
        if (follows) ::setenv("GOLDSHOT_GAME_CLOCK", "1", 1);
        else ::unsetenv("GOLDSHOT_GAME_CLOCK");
        StoreWithTheFirstGiftIn(60);
        GameRun run = Game(60 * 75, "clock_gift_chest.txt");
        EXPECT_EQ(run.status, 0) << run.log;
        EXPECT_EQ(run.Logged("the clock follows game time"), follows) << run.log;
        EXPECT_EQ(run.Count("Analytics event SignInGift : gift:1"), follows ? 1 : 0) << run.log;
    }
    ::unsetenv("GOLDSHOT_GAME_CLOCK");
}

}  // namespace
