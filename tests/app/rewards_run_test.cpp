// Whole-game runs of what offers pay: the wheel on an empty board, the offline earnings with the
// lobby switch off, videos that report after their offer closed, no video to be had, and the
// reward panel's icons landing on their counters.
#include <cstdlib>
#include <regex>
#include <string>

#include "GameRunTest.h"
#include "engine/render/Texture.h"
#include "engine/services/LocalClock.h"
#include "support/EngineTest.h"

namespace {

using engine::PlayerPrefs;

class RewardsRun : public GameRunTest {
protected:
    void TearDown() override {
        ::unsetenv("GOLDSHOT_VIDEO");
        ::unsetenv("GOLDSHOT_GAME_CLOCK");
        GameRunTest::TearDown();
    }
    // A player at campaign level `level` whose lobby opens by itself, past its tutorial, with
    // two guns of level `guns` on the board (none: 0).
    void StoreWithLobby(int level, int guns) {
        StoreAtLevel(level);
        OpenStore();
        PlayerPrefs::SetInt("GA-UnlockParkingController", 1);
        PlayerPrefs::SetInt("returned_plane", 1);
        PlayerPrefs::SetInt("unlocked_plane", std::max(guns, 1));
        PlayerPrefs::SetInt("player_level", 20);  // no level-up dialog in the way
        const std::string gun = R"({"level":)" + std::to_string(guns) + R"(,"parkingIndex":)";
        PlayerPrefs::SetString("saved_list_planes", guns ? R"({"listPlanes":[)" + gun + "0}," + gun +
                                                               R"(1}],"listBoxes":[],"listCaches":[]})"
                                                         : R"({"listPlanes":[],"listBoxes":[],"listCaches":[]})");
        PlayerPrefs::Close();
    }
    void Set(const std::string& key, int value) {
        OpenStore();
        PlayerPrefs::SetInt(key, value);
        PlayerPrefs::Close();
    }
    void AwayFor(double seconds) {
        OpenStore();
        PlayerPrefs::SetString("offline_earning_time", std::to_string(Now() - seconds));
        PlayerPrefs::Close();
    }
    // Every landing the reward panel logged: the kinds seen, each within `pixels` of its counter.
    static std::string Landings(const GameRun& run, int pixels) {
        static const std::regex line(R"(GemFlyPanel: (\d+) (\w+) icons landed, the farthest (\d+) px)");
        std::string kinds;
        for (std::sregex_iterator it(run.log.begin(), run.log.end(), line), end; it != end; ++it) {
            EXPECT_LE(std::stoi((*it)[3]), pixels) << it->str();
            if (kinds.find((*it)[2]) == std::string::npos) kinds += (kinds.empty() ? "" : " ") + (*it)[2].str();
        }
        return kinds;
    }
    static double Now() { return engine::LocalClock::NowSeconds(); }
};

// Neither spin runs on a board that earns nothing: no free spin spent, no gold taken.
TEST_F(RewardsRun, AnEmptyBoardsWheelSpinsNeitherForAVideoNorForGold) {
    StoreWithLobby(12, 0);
    Set("GA-GoldCount", 60000);
    ::setenv("GOLDSHOT_VIDEO", "always", 1);
    GameRun run = Game(300, "wheel_empty_board_spins.txt");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_FALSE(run.Logged("from:WheelSurf")) << run.log;
    EXPECT_FALSE(run.Logged("WheelSurf: prize")) << run.log;
    OpenStore();
    EXPECT_EQ(PlayerPrefs::GetInt("GA-GoldCount", 0), 60000);
    EXPECT_EQ(PlayerPrefs::GetInt("plane_wheelsurf_times", 5), 5);
    EXPECT_FALSE(PlayerPrefs::HasKey("wheel_prize"));
}

// Saves build/screenshots/wheel_no_income.png: both spins off on an empty board, with the reason.
TEST_F(RewardsRun, ScreenshotOfTheEmptyBoardsWheel) {
    StoreWithLobby(12, 0);
    Set("GA-GoldCount", 60000);
    ::setenv("GOLDSHOT_VIDEO", "always", 1);
    ExpectScreenshot("wheel_no_income.png", 190, "wheel_empty_board_spins.txt");
}

// A wheel video that ends after the wheel closed spends its spin and pays its prize, once.
TEST_F(RewardsRun, ALateWheelVideoPaysItsPrizeOnce) {
    StoreWithLobby(12, 1);
    Set("GA-GoldCount", 0);
    ::setenv("GOLDSHOT_VIDEO", "late:2", 1);
    GameRun run = Game(420, "wheel_late_video.txt");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(run.Count("\"WheelSurf\": a video finished after its screen closed; it pays what it was watched for"), 1)
        << run.log;
    EXPECT_EQ(run.Count("WheelSurf: prize "), 1) << run.log;
    OpenStore();
    EXPECT_EQ(PlayerPrefs::GetInt("plane_wheelsurf_times", 5), 4);
    EXPECT_FALSE(PlayerPrefs::HasKey("wheel_prize"));
}

// Saves build/screenshots/wheel_late_prize.png: the toast saying what the late spin won.
TEST_F(RewardsRun, ScreenshotOfALateWheelPrize) {
    StoreWithLobby(12, 1);
    ::setenv("GOLDSHOT_VIDEO", "late:2", 1);
    ExpectScreenshot("wheel_late_prize.png", 335, "wheel_late_video.txt");
}

// Saves build/screenshots/wheel_prize_card.png: the prize card over the whole dial, its names
// around it included.
TEST_F(RewardsRun, ScreenshotOfTheWheelsPrizeCard) {
    StoreWithLobby(12, 1);
    Set("GA-GoldCount", 600);
    ExpectScreenshot("wheel_prize_card.png", 720, "lobby_wheel.txt");
}

// The lobby opened from the home menu with the switch off: the offline gold offer pays the
// silver three times, as with the lobby on.
TEST_F(RewardsRun, WithTheLobbyOffTheOfflineGoldOfferPaysItsSilver) {
    LobbyOff();
    StoreWithLobby(3, 1);  // 10 silver a second
    Set("GA-GoldCount", 1500);
    OpenStore();
    PlayerPrefs::SetString("silver", "0,0,0,0,0,0,0,0,0,0,0,0");
    PlayerPrefs::Close();
    AwayFor(600);
    GameRun run = Game(420, "lobby_off_offline_gold.txt");
    EXPECT_EQ(run.status, 0) << run.log;
    OpenStore();
    EXPECT_EQ(PlayerPrefs::GetInt("GA-GoldCount", 0), 500);
    // 6000 or a little more away, paid three times, and the board's income meanwhile.
    EXPECT_GE(Silver(), 18000) << PlayerPrefs::GetString("silver", "");
    EXPECT_LT(Silver(), 21000) << PlayerPrefs::GetString("silver", "");
}

// A carousel video that ends after the carousel closed counts toward the mode and pays its gem.
TEST_F(RewardsRun, ALateCarouselVideoCountsAndPaysItsGem) {
    LobbyOff();
    StoreAtLevel(3);
    Set("GA-OpenBountyMode", 2);  // two videos needed
    Set("GA-GemCount", 15);
    ::setenv("GOLDSHOT_VIDEO", "late:2", 1);
    GameRun run = Game(600, "carousel_late_video.txt");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(run.Count("\"model\": a video finished after its screen closed; it pays what it was watched for"), 1)
        << run.log;
    EXPECT_FALSE(run.Logged("mode 1002 (BountyMode) chosen")) << run.log;
    OpenStore();
    EXPECT_EQ(PlayerPrefs::GetInt("GA-ModeAds-1002", 0), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-GemCount", 0), 16);
}

// A try-a-gun video that ends after the offer closed pays its gem.
TEST_F(RewardsRun, ALateTryAGunVideoPaysItsGem) {
    LobbyOff();
    StoreAtLevel(1);
    Set("GA-GemCount", 15);
    ::setenv("GOLDSHOT_VIDEO", "late:2", 1);
    ::setenv("GOLDSHOT_GAME_CLOCK", "1", 1);
    GameRun run = Game(60 * 200, "try_gun_late_video.txt");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(run.Count("\"ProbationPanel\": a video finished after its screen closed; it pays what it was watched for"),
              1)
        << run.log;
    OpenStore();
    EXPECT_EQ(PlayerPrefs::GetInt("GA-GemCount", 0), 16);
}

// No video to be had: Hell's revive says so and the countdown goes on to end the run.
TEST_F(RewardsRun, HellsReviveWithNoVideoSaysSoAndTheCountdownEndsTheRun) {
    StoreWithLobby(50, 1);
    ::setenv("GOLDSHOT_VIDEO", "never", 1);
    GameRun run = Game(1600, "hell_revive_never.txt");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_FALSE(run.Logged("rewardedVideo")) << run.log;
    EXPECT_TRUE(run.Logged("HellMode_End : level:1")) << run.log;
    OpenStore();
    EXPECT_EQ(PlayerPrefs::GetInt("GA-EndHellMode", 0), 1);
}

// Saves build/screenshots/hell_revive_no_video.png: the revive's toast over the countdown.
TEST_F(RewardsRun, ScreenshotOfHellsReviveWithNoVideo) {
    StoreWithLobby(50, 1);
    ::setenv("GOLDSHOT_VIDEO", "never", 1);
    ExpectScreenshot("hell_revive_no_video.png", 800, "hell_revive_never.txt");
}

// Saves build/screenshots/hell_after_revive.png: the first frame of the display after a revive
// by video at level 4, its level line already written.
TEST_F(RewardsRun, ScreenshotOfTheLevelLineOnTheFirstFrameAfterARevive) {
    StoreWithLobby(50, 0);
    ::setenv("GOLDSHOT_VIDEO", "always", 1);
    const auto shot = Screenshot("hell_after_revive.png");
    GameRun run = Game(3140, "hell_run.txt", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(run.status, 0) << run.log;
    ExpectPicture(shot, run);
    EXPECT_EQ(run.Count("Analytics event rewardedVideo : action:finish from:hellReset level:4"), 1) << "the revive came just before the last frame\n" << run.log;
    const std::string png = testing_support::ReadFile(shot);
    engine::Texture2D picture;
    ASSERT_TRUE(picture.LoadImage(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
    // The level line's white letters in the title plate at the top centre.
    int white = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const int fromTop = picture.height() - 1 - y;
        if (fromTop < 95 || fromTop > 130) continue;
        for (int x = 200; x < 340; ++x) {
            const engine::Color c = picture.GetPixel(x, y);
            white += c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
        }
    }
    EXPECT_GT(white, 150) << "\"Level 4\" is written";
}

// The reward panel's icons end their flights on their counters: silver in the lobby at a quick
// return, gold of the gift chest and the share's gems with the lobby off.
TEST_F(RewardsRun, TheRewardPanelsIconsLandOnTheirCounters) {
    StoreWithLobby(12, 1);
    AwayFor(120);
    GameRun lobby = Game(240);
    EXPECT_EQ(lobby.status, 0) << lobby.log;
    EXPECT_EQ(Landings(lobby, 2), "silver") << lobby.log;

    std::filesystem::remove_all(mData);
    std::filesystem::create_directories(mData);
    LobbyOff();
    StoreAtLevel(3);
    OpenStore();
    PlayerPrefs::SetInt("GA-SignLevel", 1001);
    const int64_t ticks = engine::LocalDateTime::FromWallSeconds(Now() + 1.5 * 3600).Ticks();
    PlayerPrefs::SetString("GA-SignInTime", std::to_string(ticks));
    PlayerPrefs::Close();
    GameRun chest = Game(400, "gift_chest_video.txt");
    EXPECT_EQ(chest.status, 0) << chest.log;
    EXPECT_EQ(Landings(chest, 2), "gold") << chest.log;

    std::filesystem::remove_all(mData);
    std::filesystem::create_directories(mData);
    StoreAtLevel(7);  // the lobby still off
    ::setenv("GOLDSHOT_VIDEO", "always", 1);
    GameRun share = Game(480, "lobby_off_share.txt");
    EXPECT_EQ(share.status, 0) << share.log;
    EXPECT_TRUE(share.Logged("GemFlyPanel: 5 gem icons landed")) << share.log;
    EXPECT_EQ(Landings(share, 2), "gem") << share.log;
}

}  // namespace
