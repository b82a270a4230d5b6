/*
 * Drives the game scene's mode and gun choices from outside and checks what they leave behind: the
 * running mode, the stored keys, the events sent, the panels and the log. Each test gets a freshly
 * loaded scene with a five-row mode table, calls the scene's handlers directly, and often runs
 * some frames before it looks. Part of the state sits in statics and stored values rather than in
 * the scene, so the tests set what they depend on first and put several of these back. Events sent
 * while loading are cleared, so counts start at zero.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "archive/GameArchives.h"
#include "engine/Engine.h"
#include "engine/services/Analytics.h"
#include "engine/services/LocalClock.h"
#include "engine/services/PlayerPrefs.h"
#include "framework/tables/ConfigManager.h"
#include "framework/tables/ModeTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "gameplay/GameScene.h"
#include "gameplay/GameSetting.h"
#include "panels/HomePanel.h"
#include "panels/ModeSelectionPanel.h"
#include "panels/ProbationPanel.h"
#include "panels/SkinPanel.h"
#include "panels/TouchPanel.h"
#include "support/AppInScene.h"
#include "support/EngineTest.h"

using namespace engine;
using Mode = GameScene::GameMode;

namespace {
// The shipped three modes and two rows whose names are no mode of the scene's.
const char* const kModeTable =
    "1001%^%BasicMode%^%@1301%^%model_0%^%1%^%0%^%0%^%0%^%True%-%"
    "1002%^%BountyMode%^%@1302%^%model_1%^%2%^%10%^%600%^%3%^%False%-%"
    "1003%^%HellMode%^%@1303%^%model_2%^%3%^%50%^%0%^%0%^%False%-%"
    "1004%^%bountymode%^%@1302%^%model_1%^%1%^%0%^%0%^%0%^%False%-%"
    "1005%^%CrazyMode%^%@1302%^%model_1%^%1%^%0%^%0%^%0%^%False";

int SentCount(const std::string& name) {
    int n = 0;
    for (const AnalyticsEvent& e : Analytics::Sent()) n += e.name == name;
    return n;
}

// Gives the value from the last match when an event was sent more than once, and nothing when the
// event, its parameters or the key are absent. An empty result is unequal to any value, so the
// tests can compare it directly.
std::optional<AnalyticsValue> Param(const std::string& event, const std::string& key) {
    std::optional<AnalyticsValue> found;
    for (const AnalyticsEvent& e : Analytics::Sent())
        if (e.name == event && e.parameters)
            for (const auto& [k, v] : *e.parameters)
                if (k == key) found = v;
    return found;
}

class SceneModes : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ConfigManager::Initialize();
        ModeTemplate::SetSerializeCsv(kModeTable);
        app.Make();
        SceneManager::LoadScene("GameScene");
        Frames(2);
        scene = GameScene::instance.get();
        ASSERT_NE(scene, nullptr);
        ASSERT_NE(Touch(), nullptr);
        Analytics::ClearSent();
    }
    void TearDown() override {
        // A static flag, so a trial left on would give the next test's scene a trial gun.
        GameArchives::IsProbationPlayer = false;
        ConfigManager::Reset();
        EngineTest::TearDown();
    }
    TouchPanel* Touch() const { return scene->sTouchPanel.get(); }

    GameScene* scene = nullptr;
    testing_support::AppInScene app;
};
}  // namespace

TEST_F(SceneModes, AModeChoiceStoresItsKeysAndSendsItsEvents) {
    struct Case {
        const char* row;
        int from;
        int bountyBefore;
        Mode mode;
        const char* event;  // the mode's start event, "" for none
        int times;
        bool goldEvent, adsEvent;
    };
    // "times" is the stored count plus one: 2 before gives 3. For the bounty mode a "from" of 51
    // adds the gold event and 52 the ads event, each beside the start event; 6 adds neither.
    const Case cases[] = {
        {"1001", 6, 0, Mode::BasicMode, "", 0, false, false},
        {"1002", 6, 2, Mode::BountyMode, "BountyMode", 3, false, false},
        {"1002", 51, 0, Mode::BountyMode, "BountyMode", 1, true, false},
        {"1002", 52, 4, Mode::BountyMode, "BountyMode", 5, false, true},
        {"1003", 0, 0, Mode::HellMode, "HellMode", 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.row, " from ", c.from));
        Analytics::ClearSent();
        PlayerPrefs::SetInt("GA-OpenBountyMode", c.bountyBefore);
        PlayerPrefs::DeleteKey("GA-OpenHellMode");
        PlayerPrefs::DeleteKey(Str("GA-Open-", c.row));
        scene->OnClickSelectModel(ModeTemplate::Tem(c.row), c.from);
        Frames(1);
        EXPECT_EQ(scene->Enum_GameMode, c.mode);
        EXPECT_EQ(PlayerPrefs::GetInt(Str("GA-Open-", c.row), 0), 1);
        EXPECT_EQ(SentCount("BountyMode"), std::string(c.event) == "BountyMode" ? 1 : 0);
        EXPECT_EQ(SentCount("HellMode"), std::string(c.event) == "HellMode" ? 1 : 0);
        if (*c.event) {
            EXPECT_EQ(Param(c.event, "times"), AnalyticsValue(c.times));
            EXPECT_EQ(Param(c.event, "from"), AnalyticsValue(c.from));
        }
        EXPECT_EQ(PlayerPrefs::GetInt("GA-OpenBountyMode", 0), c.mode == Mode::BountyMode ? c.times : c.bountyBefore);
        EXPECT_EQ(PlayerPrefs::GetInt("GA-OpenHellMode", 0), c.mode == Mode::HellMode ? c.times : 0);
        EXPECT_EQ(Param("BountyMode-Gold", "from"),
                  c.goldEvent ? std::optional<AnalyticsValue>(std::string("UseGold")) : std::nullopt);
        EXPECT_EQ(Param("BountyMode-Ads", "from"),
                  c.adsEvent ? std::optional<AnalyticsValue>(std::string("PlayAds")) : std::nullopt);
    }
}

// A row whose name is no mode, spelled exactly (case counts), stores its key and starts nothing.
TEST_F(SceneModes, ARowThatNamesNoModeStartsNothing) {
    for (const char* key : {"1004", "1005"}) {
        SCOPED_TRACE(key);
        TouchPanel* touch = Touch();
        log.Clear();
        scene->OnClickSelectModel(ModeTemplate::Tem(key), 0);
        Frames(1);
        EXPECT_EQ(scene->Enum_GameMode, Mode::BasicMode);
        EXPECT_EQ(Touch(), touch) << "the screens stay as they were";
        EXPECT_EQ(PlayerPrefs::GetInt(Str("GA-Open-", key), 0), 1);
        EXPECT_EQ(SentCount("BountyMode"), 0);
        EXPECT_TRUE(log.Contains(Str("mode row ", key, " names ")) && log.Contains("nothing starts"));
    }
    log.Clear();
    // A null row must be survived with a log line, since no key or name can be read from it.
    scene->OnClickSelectModel(nullptr, 6);
    EXPECT_TRUE(log.Contains("without a mode row"));
}

TEST_F(SceneModes, AModeStartsFromACleanSlate) {
    // The values checked below are first set away from their starting ones, so that a reset can be
    // told from a value nobody touched. The Hell values are included though the basic mode is
    // chosen, because their reset does not depend on entering Hell mode.
    GameArchives::IsProbationPlayer = true;
    GameArchives::PlayerProbationTempKey = "1025";
    GameArchives::ComboCount = 7;
    scene->GetAllGold = 9;
    scene->MaxHellLevel = 6;
    scene->HellPanelResetCount = 1;
    scene->IsCanStartGame = false;
    scene->IsOverHellModelMap = true;
    scene->lastPoint = 2;
    Touch()->IsShopping = true;
    scene->OnClickSelectModel(ModeTemplate::Tem("1001"), 0);
    Frames(1);
    EXPECT_FALSE(GameArchives::IsProbationPlayer);
    ASSERT_NE(scene->SkinTemp, nullptr);
    EXPECT_EQ(scene->SkinTemp->key, GameArchives::PlayerModel()) << "the player's own gun in hand";
    EXPECT_EQ(GameArchives::ComboCount, 0);
    EXPECT_EQ(scene->GetAllGold, 0);
    EXPECT_EQ(scene->MaxHellLevel, 1);
    EXPECT_EQ(scene->HellPanelResetCount, 0);
    EXPECT_TRUE(scene->IsCanStartGame);
    EXPECT_FALSE(scene->IsOverHellModelMap);
    EXPECT_FALSE(Touch()->IsShopping);
}

// A started Hell run left for any mode (here through the lobby, from 6) is ended exactly once.
TEST_F(SceneModes, LeavingAStartedHellRunEndsItOnce) {
    scene->OnClickSelectModel(ModeTemplate::Tem("1003"), 6);
    Frames(1);
    ASSERT_EQ(scene->Enum_GameMode, Mode::HellMode);
    // Choosing the mode does not start a run, so the flag is set by hand, with a level and a reset
    // count to report. The event has to be sent before the clean slate puts these back to 1 and 0,
    // or it would report the wrong numbers.
    scene->IsStartHellModel = true;
    scene->MaxHellLevel = 4;
    scene->HellPanelResetCount = 1;
    Analytics::ClearSent();
    scene->OnClickSelectModel(ModeTemplate::Tem("1001"), 6);
    EXPECT_EQ(SentCount("HellMode_End"), 1);
    EXPECT_EQ(Param("HellMode_End", "level"), AnalyticsValue(4));
    EXPECT_EQ(Param("HellMode_End", "Reset"), AnalyticsValue(1));
    EXPECT_EQ(PlayerPrefs::GetInt("GA-EndHellMode", 0), 1);
    EXPECT_FALSE(scene->IsStartHellModel);
    // The new choice leaves the flag false, so EndHellRun must neither send a second event nor
    // raise the stored count.
    scene->OnClickSelectModel(ModeTemplate::Tem("1003"), 6);
    scene->EndHellRun();
    EXPECT_EQ(SentCount("HellMode_End"), 1) << "a run not started is not ended again";
    EXPECT_EQ(PlayerPrefs::GetInt("GA-EndHellMode", 0), 1);
}

// A stale stored gun and a trial key the table lacks both put gun 1001 in hand, with a log line.
TEST_F(SceneModes, AGunKeyTheTableLacksFallsBackToTheFirstGun) {
    for (bool trial : {false, true}) {
        SCOPED_TRACE(trial);
        log.Clear();
        // During a trial the trial key decides, so the stored gun is a good one there and the
        // fallback can come from "trial-gone" alone. Without a trial the stored 9999 decides.
        GameArchives::SetPlayerModel(trial ? "1001" : "9999");
        GameArchives::IsProbationPlayer = trial;
        GameArchives::PlayerProbationTempKey = "trial-gone";
        scene->UpdateWeaponModel();
        ASSERT_NE(scene->SkinTemp, nullptr);
        EXPECT_EQ(scene->SkinTemp->key, "1001");
        EXPECT_EQ(Touch()->SkinTemp, scene->SkinTemp);
        EXPECT_TRUE(scene->Obj_Gunsight);
        EXPECT_TRUE(log.Contains(Str("gun '", trial ? "trial-gone" : "9999", "' is not in the gun table")));
    }
    GameArchives::SetPlayerModel("1001");
}

// The trial decision: the mode offer by campaign level, then a gun offer at most every 180 s.
TEST_F(SceneModes, TheTrialDecisionOffersAModeByLevelAndAGunEveryThreeMinutes) {
    GameSetting* setting = GameSetting::Instance();
    const int probability = setting->TryPlayPigModelProbability;
    struct Case {
        int level, freeFrom, opened, chance;
        const char* offer;  // "mode free", "mode video", "gun" or ""
        int freeAfter;
    };
    // Levels 79 and 85 lie on either side of where mode offers begin. At 85 a player who has not
    // opened the mode gets it free; after 3 openings the chance decides, 100 giving the video
    // offer and 0 the gun. A mode offer moves the stored free level to 85 + 30 = 115, and a stored
    // level of 100 still blocks the offer at 85.
    const Case cases[] = {
        {85, 0, 0, 20, "mode free", 115}, {85, 0, 3, 100, "mode video", 115}, {85, 0, 3, 0, "gun", 0},
        {85, 100, 0, 20, "gun", 100},     {79, 0, 0, 20, "gun", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Str("level ", c.level, " opened ", c.opened));
        PlayerPrefs::SetInt("GA-LevelIndex", c.level);
        PlayerPrefs::SetInt("GA-FreeBountyMode", c.freeFrom);
        PlayerPrefs::SetInt("GA-OpenBountyMode", c.opened);
        setting->TryPlayPigModelProbability = c.chance;
        // Freezes the clock, so that the last gun offer lies exactly 180 s back and a gun is due
        // in each case; what comes up then depends on the mode decision alone.
        LocalClock::SetFixed(LocalClock::Now());
        GameArchives::s_game_try_use_gun_time = LocalDateTime::FromWallSeconds(LocalClock::NowSeconds() - 180);
        scene->RandomTryUse();
        ProbationOffer* offer = scene->sProbationOffer.get();
        const std::string want = c.offer;
        ASSERT_EQ(offer != nullptr, !want.empty());
        auto* mode = dynamic_cast<ProbationBPanel*>(offer);
        auto* gun = dynamic_cast<ProbationPanel*>(offer);
        EXPECT_EQ(mode != nullptr, want.starts_with("mode"));
        if (mode) {
            EXPECT_EQ(mode->IsFree, want == "mode free");
        }
        if (gun) {
            ASSERT_NE(gun->ProbationTemp, nullptr);
            EXPECT_TRUE(gun->ProbationTemp->IsTryUseGun);
            EXPECT_FALSE(GameArchives::IsUnlockModel(gun->ProbationTemp->key));
        }
        EXPECT_EQ(PlayerPrefs::GetInt("GA-FreeBountyMode"), c.freeAfter);
        // Answered: the next gun offer waits 180 s from now.
        if (offer) offer->ClosePanel();
        // Closing takes some frames; the offer must be gone before the next case asks for one.
        Frames(30);
        EXPECT_FALSE(scene->sProbationOffer);
    }
    setting->TryPlayPigModelProbability = probability;
    // Level 1 is below the mode offers, so the gun timer decides alone. 179 s gives nothing and
    // one more second, 180 in all, gives the gun: the limit itself counts as passed.
    PlayerPrefs::SetInt("GA-LevelIndex", 1);
    LocalClock::Advance(179);
    scene->RandomTryUse();
    EXPECT_FALSE(scene->sProbationOffer) << "179 s after the last offer ended";
    LocalClock::Advance(1);
    scene->RandomTryUse();
    EXPECT_TRUE(dynamic_cast<ProbationPanel*>(scene->sProbationOffer.get()));
    // The fixed clock would otherwise stay in force after this test.
    LocalClock::ClearOverride();
}

TEST_F(SceneModes, TheCarouselBlocksPlayOnceAndClosingRestoresTheCampaign) {
    // Any score other than 0 will do: closing the carousel has to clear it.
    scene->GodScore = 12;
    scene->OnClickModel(false);
    ModeSelectionPanel* carousel = scene->sModeSelectionPanel.get();
    ASSERT_NE(carousel, nullptr);
    scene->OnClickModel(false);
    EXPECT_EQ(scene->sModeSelectionPanel.get(), carousel) << "one carousel";
    EXPECT_TRUE(Touch()->IsShopping);
    EXPECT_FALSE(scene->IsCanStartGame);
    ASSERT_TRUE(scene->sHomePanel);
    EXPECT_FALSE(scene->sHomePanel->gameObject().activeSelf()) << "the scenery shows behind the cards";
    Frames(2);
    scene->OnClickCloseModelPanel();
    Frames(30);
    EXPECT_FALSE(scene->sModeSelectionPanel);
    EXPECT_FALSE(Touch()->IsShopping);
    EXPECT_TRUE(scene->IsCanStartGame);
    EXPECT_EQ(scene->GodScore, 0);
    EXPECT_EQ(scene->Enum_GameMode, Mode::BasicMode);
    ASSERT_TRUE(scene->sHomePanel);
    EXPECT_TRUE(scene->sHomePanel->gameObject().activeSelf());
}

TEST_F(SceneModes, APickInTheGunListPutsTheGunInHandAndClosingReportsEveryGun) {
    GameArchives::IsProbationPlayer = true;
    GameArchives::PlayerProbationTempKey = "1005";
    scene->OnClickOpenSkinPanel();
    ASSERT_TRUE(scene->sSkinPanel);
    EXPECT_TRUE(Touch()->IsShopping);
    // Picking a gun ends the running trial of 1005 and stores the pick, and the gunsight then
    // carries the model name of the new row.
    scene->OnClickSelectSkin("1025");
    EXPECT_FALSE(GameArchives::IsProbationPlayer);
    EXPECT_EQ(GameArchives::PlayerModel(), "1025");
    EXPECT_EQ(scene->SkinTemp->key, "1025");
    ASSERT_TRUE(scene->Obj_Gunsight);
    EXPECT_EQ(scene->Obj_Gunsight->name, SkinTemplate::Tem("1025")->WeaponModel);
    scene->OnClickCloseSkinPanel();
    EXPECT_FALSE(Touch()->IsShopping);
    // The value is dereferenced next, so it has to exist first. The text lists guns as key=flag
    // pairs joined by semicolons, from 1001 to 1045, with no semicolon after the last.
    ASSERT_TRUE(Param("arms", "arms"));
    const std::string arms = std::get<std::string>(*Param("arms", "arms"));
    EXPECT_TRUE(arms.starts_with("1001=1;1002=0;")) << arms;
    EXPECT_TRUE(arms.ends_with("1045=0")) << arms;
    GameArchives::SetSelectModel("1001");
}

// No interstitial shows: from campaign level 15 an award banner's end only hides the banner.
TEST_F(SceneModes, AnAwardBannerHidesTheBannerFromLevelFifteen) {
    // 14 and 15 sit on both sides of the limit. The counter goes from 0 to 1 at either level, so
    // it does not depend on the banner being hidden.
    for (int level : {14, 15}) {
        SCOPED_TRACE(level);
        PlayerPrefs::SetInt("GA-LevelIndex", level);
        GameArchives::BossAndGlodGameTimes = 0;
        log.Clear();
        scene->LoadAdsMask();
        EXPECT_EQ(GameArchives::BossAndGlodGameTimes, 1);
        EXPECT_EQ(log.Contains("HideBanner"), level >= 15);
        EXPECT_FALSE(log.Contains("ShowInterstitialAd"));
    }
}
