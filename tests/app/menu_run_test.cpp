// Whole-game runs of the menus over a level: the mode carousel (lobby switch off), the gun list
// and a video gun bought in it.
#include <cstdlib>

#include "GameRunTest.h"

namespace {

using engine::PlayerPrefs;

using MenuRun = GameRunTest;

// Bounty's second start costs 200 gold: paid in the carousel, it starts a second later.
TEST_F(MenuRun, TheCarouselSellsBountyForGoldAndStartsIt) {
    StoreAtLevel(3);
    OpenStore();
    PlayerPrefs::SetInt("GA-GoldCount", 500);
    PlayerPrefs::SetInt("GA-OpenBountyMode", 1);
    PlayerPrefs::Close();
    LobbyOff();
    GameRun run = Game(480, "modes_bounty_gold.txt");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.Logged("scenery map_4 for BountyMode")) << "the Bounty card's scenery behind it\n" << run.log;
    EXPECT_TRUE(run.Logged("mode 1002 (BountyMode) chosen from 0")) << run.log;
    EXPECT_TRUE(run.Logged("BountyMode : times:2 from:0")) << run.log;
    OpenStore();
    EXPECT_EQ(PlayerPrefs::GetInt("GA-GoldCount", 0), 300);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-OpenBountyMode", 0), 2);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-Open-1002", 0), 1);
}

// Saves build/screenshots/hell_carousel.png: the carousel opened by the Hell display's mode button
// (lobby switch off); the display steps aside, nothing of it shows between the cards.
TEST_F(MenuRun, ScreenshotOfTheCarouselOverTheHellDisplay) {
    StoreAtLevel(51);
    LobbyOff();
    const auto shot = Screenshot("hell_carousel.png");
    GameRun run = Game(600, "hell_carousel_no_lobby.txt", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(run.status, 0) << run.log;
    const size_t hell = run.log.find("mode 1003 (HellMode) chosen from 0");
    ASSERT_NE(hell, std::string::npos) << run.log;
    EXPECT_NE(run.log.find(" for BasicMode", hell), std::string::npos)
        << "the carousel opened over Hell, on the campaign's card\n" << run.log;
    ExpectPicture(shot, run);
}

// An owned gun picked in the gun list is the gun the next map is won with.
TEST_F(MenuRun, AGunPickedInTheListWinsTheMap) {
    StoreAtLevel(1);
    OpenStore();
    PlayerPrefs::SetInt("GA-Unlock-1002", 1);
    PlayerPrefs::Close();
    GameRun run = Game(1700, "gun_list_pick.txt");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.Logged("gun 1002 picked in the gun list")) << run.log;
    EXPECT_TRUE(run.Logged("GameScene: gun 1002 (Shotgun_01)")) << run.log;
    EXPECT_TRUE(run.Logged("chooseGun : key:1002")) << run.log;
    EXPECT_TRUE(run.Logged("levelend")) << run.log;
    OpenStore();
    EXPECT_EQ(PlayerPrefs::GetString("GA-PlayerModel", ""), "1002");
    EXPECT_EQ(PlayerPrefs::GetInt("GA-UseGunTimes-1002", 0), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-LevelIndex", 1), 2);
}

// A gun bought for gold in the gun list: its confetti and coins play without an animator warning,
// under the new gun's share card (build/screenshots/gun_list_purchase.png).
TEST_F(MenuRun, AGunBoughtForGoldInTheListPlaysItsEffectsUnderTheShareCard) {
    StoreAtLevel(1);
    OpenStore();
    PlayerPrefs::SetInt("GA-GoldCount", 1000);
    PlayerPrefs::Close();
    const auto shot = Screenshot("gun_list_purchase.png");
    GameRun run = Game(215, "gun_list_gold_purchase.txt", "--screenshot '" + shot.string() + "'");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.Logged("unlockGun : key:1002")) << run.log;
    EXPECT_FALSE(run.Logged("animator")) << run.log;
    ExpectPicture(shot, run);
    OpenStore();
    EXPECT_EQ(PlayerPrefs::GetInt("GA-GoldCount", 0), 600);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-Unlock-1002", 0), 1);
}

// The Buzzsaw, the first gun a video unlocks, picked in the gun list, wins map 13 within its 21
// bullets (the map's 7, three to a bullet), the brick before the middle target included.
TEST_F(MenuRun, TheBuzzsawPickedInTheListWinsMapThirteen) {
    StoreAtLevel(13);
    OpenStore();
    PlayerPrefs::SetInt("GA-OverLevelGroup", 2);
    PlayerPrefs::SetInt("GA-NowMapIndex", 2);
    PlayerPrefs::SetInt("GA-Unlock-1005", 1);
    PlayerPrefs::Close();
    LobbyOff();
    GameRun run = Game(1100, "buzzsaw_map13.txt");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(run.Logged("gun 1005 picked in the gun list")) << run.log;
    EXPECT_TRUE(run.Logged("map MapData/MapConfig/Map_13 built 4 objects, 3 counted targets, 0 pigs, 21 bullets")) << run.log;
    EXPECT_TRUE(run.Logged("armsUse:1005=1 model:BasicMode")) << "the map is won with it\n" << run.log;
    EXPECT_TRUE(run.Logged("map MapData/MapConfig/Map_14 built")) << run.log;
    OpenStore();
    EXPECT_EQ(PlayerPrefs::GetInt("GA-OverMap-13", 0), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-LevelIndex", 1), 14);
}

// The Sentinel needs two videos: counted one at a time, it then unlocks and is equipped for
// nothing. Presses that find no video toast and count nothing.
TEST_F(MenuRun, VideosWatchedForAVideoGunUnlockIt) {
    StoreAtLevel(1);
    GameRun run = Game(1200, "gun_video_unlock.txt");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(run.Count("Analytics event Ads_shop_1013 :"), 2) << run.log;
    EXPECT_TRUE(run.Logged("unlockGun : key:1013")) << run.log;
    OpenStore();
    EXPECT_EQ(PlayerPrefs::GetInt("GA-AdsTimes1013", 0), 2);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-Unlock-1013", 0), 1);
    EXPECT_EQ(PlayerPrefs::GetString("GA-PlayerModel", ""), "1013");
    EXPECT_EQ(PlayerPrefs::GetInt("GA-GoldCount", 0), 0);
}

}  // namespace
