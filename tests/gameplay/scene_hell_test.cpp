// Hell mode on the game scene: the ladder over the Hell table, the revive and the end of a run,
// leaving a run, the jump offer, boss coins and the end of a golden-pig level.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "archive/GameArchives.h"
#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/services/Analytics.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "framework/ZebTools.h"
#include "framework/tables/ConfigManager.h"
#include "framework/tables/HellModeTemplate.h"
#include "framework/tables/ModeTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/ui/UGUIAnimationEvent.h"
#include "gameplay/GameScene.h"
#include "gameplay/objects/BrokenControl.h"
#include "gameplay/objects/Gold.h"
#include "lobby/ParkingController.h"
#include "panels/HellPanel.h"
#include "panels/ModeSelectionPanel.h"
#include "panels/PopupScorePanel.h"
#include "panels/PopupTipsPanel.h"
#include "panels/TouchPanel.h"
#include "platform/QelApplicationImp.h"
#include "platform/QelApplicationStandaloneImp.h"
#include "platform/QelRecordingBridge.h"
#include "support/AppInScene.h"
#include "support/EngineTest.h"

using namespace engine;
using Mode = GameScene::GameMode;

namespace {
// Hell rows h1..hN over the shipped first Hell map (two still targets), `bullets` each.
std::string HellTable(int rows, int bullets = 5) {
    // A row has nine fields joined by %^%: key, number, 0, map, bullets, False, two empty ones,
    // False. Rows are joined by %-%, which the last row leaves out, so HellTable(3) gives exactly
    // h1, h2 and h3 with no empty row behind them.
    std::string csv;
    for (int i = 1; i <= rows; ++i)
        csv += Str("h", i, "%^%", i, "%^%0%^%Hell_01%^%", bullets, "%^%False%^%%^%%^%False", i < rows ? "%-%" : "");
    return csv;
}

const AnalyticsEvent* Last(const std::string& name) {
    // The loop does not stop at a match, so the newest event of that name wins. The pointer leads
    // into the analytics log and must be used before the log changes.
    const AnalyticsEvent* found = nullptr;
    for (const AnalyticsEvent& e : Analytics::Sent())
        if (e.name == name) found = &e;
    return found;
}

int Sent(const std::string& name) {
    return static_cast<int>(std::count_if(Analytics::Sent().begin(), Analytics::Sent().end(),
                                          [&](const AnalyticsEvent& e) { return e.name == name; }));
}

std::string Params(const std::string& name) {
    const AnalyticsEvent* e = Last(name);
    // A missing event, or one without parameters, becomes readable text, so a failed comparison
    // shows the reason instead of crashing on null.
    return e && e->parameters ? ParamsText(*e->parameters) : std::string("(not sent)");
}

class SceneHell : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ConfigManager::Initialize();
        app.Make();
        // The lambda reads videoAvailable when it is called, so a test can switch videos off
        // halfway through.
        QelApplicationStandaloneImp::SetCoin([this] { return videoAvailable; });
    }
    void TearDown() override {
        // The lambda set in SetUp holds a pointer to this fixture, so it has to be replaced before
        // the fixture is destroyed.
        QelApplicationStandaloneImp::SetCoin([] { return false; });
        ConfigManager::Reset();
        EngineTest::TearDown();
    }

    // Hell mode chosen as the lobby's Hell button chooses it, on `table` (the shipped table when empty).
    void Start(const std::string& table = "", bool pigLevel = false) {
        // The table is replaced before the mode is chosen, since choosing the mode starts the run
        // that plays it.
        if (!table.empty()) HellModeTemplate::SetSerializeCsv(table);
        SceneManager::LoadScene("GameScene");
        Frames(1);
        // Each call fetches the new scene, which lets a test with several cases call Start once
        // per case. Panels and targets taken before the call belong to the old scene.
        scene = GameScene::instance.get();
        // A failed ASSERT in a helper leaves the helper, not the test: the test is marked as
        // failed but carries on after the call.
        ASSERT_NE(scene, nullptr);
        scene->OnClickSelectModel(ModeTemplate::Tem("1003"), 6);
        ASSERT_EQ(scene->Enum_GameMode, Mode::HellMode);
        ASSERT_TRUE(Hud());
        // A pig level counts as open once IsLevelEnd clears; an ordinary map must pass the whole
        // Open() check, registered targets included.
        ASSERT_TRUE(RunUntil([&] { return pigLevel ? !Touch()->IsLevelEnd : Open(); })) << "firing never opened";
    }
    // Both panels are read from the scene at each call, because a rebuilt run comes with a new
    // display and a kept pointer would go stale.
    TouchPanel* Touch() const { return scene->sTouchPanel.get(); }
    HellPanel* Hud() const { return scene->sHellPanel.get(); }
    // Firing is open and the map's targets have registered.
    bool Open() const {
        // TargetCount <= 0 would also hold with no target listed at all, so the list must be
        // filled too.
        return !scene->IsMapEnd && !Touch()->IsLevelEnd && !Touch()->IsCameraMove && scene->TargetCount <= 0 &&
               !scene->Lis_BrokenControl.empty();
    }
    // A negative index turns into a huge size_t, so at() throws for it just as it does for an
    // index past the end.
    std::string Key() const { return scene->Lis_HellModeTemp.at(static_cast<size_t>(scene->NowMapIndex))->key; }
    std::string HudText(const char* name) const {
        return QelUtils::FindComponent<Text>(&Hud()->gameObject(), name)->text();
    }
    // Calls the button's handler directly, so no touch has to be simulated.
    void TapHud(const char* name) { QelUtils::FindComponent<Button>(&Hud()->gameObject(), name)->onClick(); }
    // The jump offer, with the draws seeded so that it comes; nullptr when it never does.
    SceneObject* JumpOffer() {
        ZebTools::RandomSource().seed(7);
        const bool shown = RunUntil([&] {
            // Each poll without an offer loads the Hell screen again, and each load is a new draw.
            // The run must be at level 1 with a best level of 10 or more, or no draw can succeed.
            if (!scene->HellJumpPanel) scene->LoadUI(true, false, Mode::HellMode);
            return static_cast<bool>(scene->HellJumpPanel);
        });
        return shown ? &scene->HellJumpPanel->gameObject() : nullptr;
    }

    // Breaks every registered target, the way bullets do, and waits for the next map.
    void WinMap() {
        // Index and level are noted before anything breaks, so the wait below can tell the next
        // map from this one.
        const int index = scene->NowMapIndex, level = scene->MaxHellLevel;
        // Walks a copy, so the loop stays valid even if breaking a target changes the scene's
        // list.
        const auto targets = scene->Lis_BrokenControl;
        for (const auto& ref : targets)
            if (BrokenControl* c = ref.get()) {
                ASSERT_TRUE(c->CanBreakToPieces(c->transform().position()));
                c->DelayBroken(QelApplication::TapticImpactType::Light);
            }
        // The map ends in the same call that breaks the last target, before another frame runs.
        ASSERT_TRUE(scene->IsMapEnd);
        // Level, index and Open() are required together, so on return the next map can be played
        // and WinMap may be called again at once.
        ASSERT_TRUE(RunUntil([&] { return scene->MaxHellLevel == level + 1 && scene->NowMapIndex != index && Open(); }))
            << "the next Hell map never opened";
    }
    void LoseMap() {
        scene->BulletCount = 0;
        scene->OnNoAmmo();
        // Running dry does not end the map yet, because the player may still revive and play it
        // again.
        ASSERT_FALSE(scene->IsMapEnd);
    }

    GameScene* scene = nullptr;
    bool videoAvailable = true;
    testing_support::AppInScene app;
};
}  // namespace

// A run plays the table in order, then reshuffled copies of it (the first row always ends such a
// copy); the level counts on and the best level is raised only when the run passes it.
TEST_F(SceneHell, TheLadderPlaysTheTableThenReshuffledPasses) {
    struct Case {
        // From best 1, nine wins reach level 10 and raise the best to 10. From best 20, three wins
        // reach level 4 and leave it at 20.
        int best, wins, bestAfter;
    } cases[] = {{1, 9, 10}, {20, 3, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.best);
        PlayerPrefs::SetInt("GA-HellLevelIndex", c.best);
        Start(HellTable(3));
        // The opening map is recorded before the first win, so a run with n wins yields n + 1
        // keys.
        std::vector<std::string> played{Key()};
        for (int win = 1; win <= c.wins; ++win) {
            WinMap();
            played.push_back(Key());
            EXPECT_EQ(scene->MaxHellLevel, win + 1);
            EXPECT_EQ(Hud()->HellLEvelIndex, win + 1);
        }
        EXPECT_EQ(std::vector<std::string>(played.begin(), played.begin() + 3), (std::vector<std::string>{"h1", "h2", "h3"}));
        // Nine wins give ten keys: 0 to 2 are the table, 3 to 5 and 6 to 8 are two copies, and the
        // tenth belongs to an unfinished copy and is not checked. Three wins give four keys, so
        // the loop body does not run.
        for (size_t pass = 3; pass + 3 <= played.size(); pass += 3) {
            std::vector<std::string> copy(played.begin() + static_cast<long>(pass), played.begin() + static_cast<long>(pass) + 3);
            EXPECT_EQ(copy.back(), "h1") << "pass " << pass / 3;
            // The order inside a copy is random, so sorting shows that each row occurs exactly
            // once.
            std::sort(copy.begin(), copy.end());
            EXPECT_EQ(copy, (std::vector<std::string>{"h1", "h2", "h3"}));
        }
        EXPECT_EQ(GameArchives::MaxHellLevelIndex(), c.bestAfter);
    }
}

TEST_F(SceneHell, ARunRevivesOnceAndEndsWhenTheSecondLossIsDeclined) {
    Start(HellTable(3, 6));
    scene->OnTouchDown();
    EXPECT_EQ(PlayerPrefs::GetInt("GA-HellModeStart"), 1);
    EXPECT_EQ(Params("HellModeStart"), "times:1 ");
    WinMap();
    scene->OnTouchDown();
    EXPECT_EQ(PlayerPrefs::GetInt("GA-HellModeStart"), 1) << "a run is counted once";
    EXPECT_EQ(HudText("tx_count"), Str("x", scene->BulletCount));

    LoseMap();
    // The revive has to be taken while the countdown is running, so the test waits for its 9
    // before tapping.
    ASSERT_TRUE(RunUntil([&] { return HudText("tx_mask_time") == "9"; })) << "the revive countdown";
    TapHud("btn_Ads");
    ASSERT_TRUE(RunUntil([&] { return scene->HellPanelResetCount == 1 && Open(); }));
    EXPECT_EQ(scene->NowMapIndex, 1) << "the lost map again";
    EXPECT_EQ(scene->MaxHellLevel, 2);
    // The row's 6 bullets are multiplied by the skin's factor.
    EXPECT_EQ(scene->BulletCount, 6 * scene->SkinTemp->BulletMultiple) << "a full magazine";
    EXPECT_EQ(Hud()->HellPanelResetCount, 1);
    // A revive continues the same run, so no end has been counted yet.
    EXPECT_EQ(PlayerPrefs::GetInt("GA-EndHellMode"), 0);

    LoseMap();
    // Two seconds at 60 frames a second, giving a countdown time to appear if one were coming.
    Frames(120);
    EXPECT_FALSE(QelUtils::FindGameObjectByNameInAllChildren(&Hud()->gameObject(), "timeDown")->activeInHierarchy())
        << "no second revive";
    TapHud("btn_No");
    EXPECT_EQ(PlayerPrefs::GetInt("GA-EndHellMode"), 1);
    // Level 2 is the map that was lost twice, and Reset:1 is the one revive used.
    EXPECT_EQ(Params("HellMode_End"), "level:2 overlevel:Hell_01 Reset:1 ");
    // Declining starts the next run by itself; the mode is not chosen again.
    ASSERT_TRUE(RunUntil([&] { return Open(); }));
    EXPECT_EQ(scene->MaxHellLevel, 1);
    EXPECT_EQ(scene->HellPanelResetCount, 0);
    EXPECT_EQ(Key(), "h1") << "a new run starts with the table in order";
    scene->OnTouchDown();
    EXPECT_EQ(PlayerPrefs::GetInt("GA-HellModeStart"), 2) << "the next run's first press is a start";
}

// The carousel opened from the Hell display hides it and the combo counter: nothing of them
// shows between the cards. Closing it brings a new display of the run back on screen.
TEST_F(SceneHell, TheCarouselOverTheDisplayHidesItAndTheComboCounter) {
    Start(HellTable(3));
    // A running combo is set first, so that scoring brings up the combo counter the test needs on
    // screen.
    GameArchives::ComboCount = 2;
    scene->AddGodScore(1);
    ASSERT_TRUE(scene->sPopupScorePanel);
    TapHud("btn_model");
    ASSERT_TRUE(scene->sModeSelectionPanel);
    EXPECT_FALSE(Hud()->gameObject().activeInHierarchy());
    EXPECT_FALSE(scene->sPopupScorePanel->gameObject().activeInHierarchy());
    scene->OnClickCloseModelPanel();
    ASSERT_TRUE(RunUntil([&] { return Open(); }));
    // This is the new run's display, not the one hidden above.
    ASSERT_TRUE(Hud());
    EXPECT_TRUE(Hud()->gameObject().activeInHierarchy());
    // The combo count is static and outlives the scene, so it is put back for the tests that
    // follow.
    GameArchives::ComboCount = 0;
}

// However a started run is left, it is ended once; a run never started is not ended.
TEST_F(SceneHell, LeavingARunEndsItOnce) {
    Start(HellTable(3));
    scene->OnClickModel(false);
    EXPECT_EQ(Sent("HellMode_End"), 0) << "never started";
    scene->OnClickCloseModelPanel();  // the carousel blocks play while it is open; closing rebuilds the run
    ASSERT_TRUE(RunUntil([&] { return Open(); }));
    scene->OnTouchDown();
    // Two wins take the run from level 1 to level 3, the level reported below.
    WinMap();
    WinMap();
    scene->OnClickModel(false);
    EXPECT_EQ(Params("HellMode_End"), "level:3 overlevel:Hell_01 Reset:0 ");
    // Three more ways out of a run that has already ended; none of them may send a second end
    // event.
    scene->OnClickModel(false);
    scene->OnClickSelectModel(nullptr, 6);
    scene->EndHellRun();
    EXPECT_EQ(Sent("HellMode_End"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-EndHellMode"), 1);
}

TEST_F(SceneHell, TheJumpOfferRulesAndBounds) {
    // An offer needs a best level of at least 10, a run at level 1 and no offer shown before. Each
    // refused row breaks one of these.
    struct Offer {
        int best, level;
        bool shown, offered;
    } offers[] = {{9, 1, false, false}, {10, 1, false, true}, {10, 2, false, false}, {10, 1, true, false}, {57, 1, false, true}};
    for (const Offer& o : offers)
        EXPECT_EQ(GameScene::CanOfferHellJump(o.best, o.level, o.shown), o.offered) << o.best << " at " << o.level;
    // The jump goes to half the best level, rounded up: 11 gives 6 and 63 gives 32. The index
    // equals the level but is held to the last row, so level 32 of 32 rows gives 31, and an empty
    // table gives 0.
    struct Jump {
        int best, size, level, index;
    } jumps[] = {{10, 32, 5, 5}, {11, 32, 6, 6}, {63, 32, 32, 31}, {100, 32, 50, 31}, {10, 0, 5, 0}};
    for (const Jump& j : jumps) {
        SCOPED_TRACE(j.best);
        EXPECT_EQ(GameScene::HellJumpLevel(j.best), j.level);
        EXPECT_EQ(GameScene::HellJumpIndex(j.level, j.size), j.index);
    }
}

// 21 chances in 100 at each Hell screen load at level 1, with a seeded random source.
TEST_F(SceneHell, TheJumpOfferComesAboutOneTimeInFive) {
    Start(HellTable(3));
    struct Case {
        // 100 loads at 21 in 100 give 21 offers on average with a spread of about 4, so 9 to 34
        // leaves roughly three spreads each way. The other two cases break a rule and must give
        // none.
        int best, level, low, high, loads;
    } cases[] = {{10, 1, 9, 34, 100}, {9, 1, 0, 0, 20}, {30, 2, 0, 0, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.best, " at ", c.level));
        ZebTools::RandomSource().seed(20);
        PlayerPrefs::SetInt("GA-HellLevelIndex", c.best);
        int offered = 0;
        for (int i = 0; i < c.loads; ++i) {
            // The level is set again before each load, because the offer depends on it.
            scene->MaxHellLevel = c.level;
            scene->LoadUI(true, false, Mode::HellMode);
            if (UGUIAnimationEvent* offer = scene->HellJumpPanel.get()) {
                ++offered;
                // No frame runs in this loop, so the offer must go at once, or the next pass would
                // find it and count it again.
                DestroyImmediate(&offer->gameObject());
            }
        }
        EXPECT_GE(offered, c.low);
        EXPECT_LE(offered, c.high);
    }
}

TEST_F(SceneHell, TheJumpTakesTheRunToHalfTheBestLevel) {
    struct Case {
        int best, level, index;
        const char* gold;
    } cases[] = {{10, 5, 5, "X50"}, {100, 50, 39, "X500"}};  // 40 rows: the last map stands in for level 50
    for (const Case& c : cases) {
        SCOPED_TRACE(c.best);
        PlayerPrefs::SetInt("GA-HellLevelIndex", c.best);
        // Both cases share one test and its saved values, so the start count is set back to 0 for
        // the check at the end.
        PlayerPrefs::SetInt("GA-HellModeStart", 0);
        Start();
        // Drops events from the previous case and from Start, so the HellJump count below covers
        // this jump alone.
        Analytics::ClearSent();
        SceneObject* offer = JumpOffer();
        ASSERT_TRUE(offer) << "no offer";
        auto text = [&](const char* name) { return QelUtils::FindComponent<Text>(offer, name)->text(); };
        EXPECT_EQ(text("tx_level"), Str("Best Hell level: ", c.best));
        EXPECT_EQ(text("tx_jump"), Str("Jump to level ", c.level));
        // In both cases the figure is ten times the level jumped to: 5 gives X50 and 50 gives
        // X500.
        EXPECT_EQ(text("tx_gold"), c.gold);
        const int gold = GameArchives::GoldCount();
        QelUtils::FindComponent<Button>(offer, "Btn_ads")->onClick();
        QelUtils::FindComponent<Button>(offer, "Btn_no")->onClick();  // too late: the video was chosen
        // The offer closing, the level changing and play reopening take several frames, so all
        // three are awaited together.
        ASSERT_TRUE(RunUntil([&] { return !scene->HellJumpPanel && scene->MaxHellLevel == c.level && !Touch()->IsLevelEnd; }));
        EXPECT_EQ(scene->NowMapIndex, c.index);
        EXPECT_EQ(Hud()->HellLEvelIndex, c.level);
        EXPECT_EQ(Params("HellJump"), "jump:close ");
        EXPECT_EQ(Sent("HellJump"), 2) << "ok, then close";
        EXPECT_EQ(Params("rewardedVideo"), Str("action:finish from:HellJumpPanel maxHellLevel:", c.best, " "));
        EXPECT_EQ(GameArchives::GoldCount(), gold) << "the gold figure is not paid";
        scene->OnTouchDown();
        EXPECT_EQ(PlayerPrefs::GetInt("GA-HellModeStart"), 1) << "the jumped run is counted";
    }
}

TEST_F(SceneHell, TheJumpOfferWithoutAVideoOrDeclined) {
    PlayerPrefs::SetInt("GA-HellLevelIndex", 10);
    Start(HellTable(8));
    SceneObject* offer = JumpOffer();
    ASSERT_TRUE(offer);
    // Switched off after the offer is up, so the tap itself is what finds no video.
    videoAvailable = false;
    QelUtils::FindComponent<Button>(offer, "Btn_ads")->onClick();
    ASSERT_TRUE(PopupTipsPanel::mPopupTipsPanel);
    EXPECT_EQ(QelUtils::FindComponent<Text>(&PopupTipsPanel::mPopupTipsPanel->gameObject(), "Text")->text(),
              "No video available right now, try again later.");
    Frames(60);
    EXPECT_TRUE(scene->HellJumpPanel) << "the offer stays";
    QelUtils::FindComponent<Button>(offer, "Btn_no")->onClick();
    EXPECT_EQ(scene->HellJumpPanel->GetComponent<Animator>()->currentStateName(), "close");
    // The tap starts the close animation, and the panel goes away some frames later.
    ASSERT_TRUE(RunUntil([&] { return !scene->HellJumpPanel; }));
    EXPECT_EQ(Params("HellJump"), "jump:close ");
    // The failed tap on the video button sent no HellJump event; the one counted is the close.
    EXPECT_EQ(Sent("HellJump"), 1);
    EXPECT_EQ(scene->MaxHellLevel, 1);
    EXPECT_EQ(scene->NowMapIndex, 0);
}

// On a device the platform may drop a video request and never answer it: the offer still closes.
class SceneHellOnDevice : public SceneHell {
protected:
    void SetUp() override {
        // The platform and its bridge are set before the base SetUp, which makes the app.
        QelApplicationImp::UseStandalone(false);
        auto bridge = std::make_unique<QelRecordingBridge>();
        // The bridge reports a video as available, but nothing here answers the request to play
        // it.
        bridge->boolAnswers["IsIncentivizedAdAvailableForTag"] = true;
        QelNativeBridge::SetCurrent(std::move(bridge));
        SceneHell::SetUp();
    }
    void TearDown() override {
        // The base cleans up while the bridge is still there. The bridge and the platform choice
        // are global, so both are then restored for later tests.
        SceneHell::TearDown();
        QelNativeBridge::SetCurrent(nullptr);
        QelApplicationImp::UseStandalone(true);
    }
};

TEST_F(SceneHellOnDevice, AJumpVideoThatNeverReportsBackLeavesTheOfferClosable) {
    PlayerPrefs::SetInt("GA-HellLevelIndex", 10);
    Start(HellTable(8));
    SceneObject* offer = JumpOffer();
    ASSERT_TRUE(offer);
    QelUtils::FindComponent<Button>(offer, "Btn_ads")->onClick();
    Frames(120);
    EXPECT_TRUE(scene->HellJumpPanel) << "waiting for the video";
    // Two seconds after the request a decline works, while in the jump test a decline straight
    // after the video tap is ignored.
    QelUtils::FindComponent<Button>(offer, "Btn_no")->onClick();
    ASSERT_TRUE(RunUntil([&] { return !scene->HellJumpPanel; }));
    EXPECT_EQ(scene->MaxHellLevel, 1);
    EXPECT_EQ(Sent("HellJump"), 1) << "closed, never granted";
}

TEST_F(SceneHell, BossHitsThrowAtMostSixteenCoinsAndTheWinWaitsForThem) {
    Start(HellTable(3));
    // A boss hit throws one coin per count up to 16, so 20 gives 16 and 5 gives 5; a hit on
    // anything else throws none.
    struct Case {
        int count;
        bool boss;
        size_t coins;
    } cases[] = {{20, true, 16}, {5, true, 5}, {20, false, 0}, {0, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.count, c.boss ? " boss" : ""));
        // List and flag are reset so that each case sees its own coins alone.
        scene->Lis_Gold.clear();
        scene->IsHaveGold = false;
        scene->HellModePopupScore(Vector3(0, 2, 10), c.count, c.boss);
        EXPECT_EQ(scene->Lis_Gold.size(), c.coins);
        EXPECT_EQ(scene->IsHaveGold, c.coins > 0);
        for (const auto& ref : scene->Lis_Gold) {
            Gold* gold = ref.get();
            ASSERT_NE(gold, nullptr);
            // Coins are thrown at 0.7 of their template size; the small tolerance absorbs float
            // rounding.
            EXPECT_LT((gold->transform().localScale() - gold->TemplateScale * 0.7f).magnitude(), 1e-5f);
        }
    }
    // Sixteen coins still in the air when the last target breaks: the map ends with the last of them.
    scene->HellModePopupScore(Vector3(0, 2, 10), 16, true);
    // WinMap does not fit here, as it would wait for the next map and skip the moment when coins
    // are still flying.
    for (const auto& ref : scene->Lis_BrokenControl) {
        BrokenControl* target = ref.get();
        ASSERT_TRUE(target->CanBreakToPieces(target->transform().position()));
        target->DelayBroken(QelApplication::TapticImpactType::Light);
    }
    ASSERT_TRUE(scene->IsMapEnd);
    Frames(60);
    // If the coins have already landed after this second there is nothing to wait for, so the
    // check is made only while some remain.
    if (!scene->Lis_Gold.empty()) {
        EXPECT_EQ(scene->MaxHellLevel, 1) << "the bookkeeping waits for the coins";
    }
    ASSERT_TRUE(RunUntil([&] { return scene->Lis_Gold.empty(); }, 600));
    EXPECT_TRUE(RunUntil([&] { return scene->MaxHellLevel == 2 && Open(); }));
}

// The last pig decides the map: a pitfall broken after it loses nothing, god mode ends, and the
// next map loads 2.6 s later.
TEST_F(SceneHell, TheLastPigEndsAPigLevel) {
    // The pig row stands in front of h1 and h2, so the pig level is index 0 and h1 is index 1.
    Start("p1%^%1%^%0%^%Hell_10%^%5%^%False%^%%^%%^%False%-%" + HellTable(2), true);
    // The row says 5 bullets, yet a pig level runs with a count of -1.
    EXPECT_EQ(scene->BulletCount, -1);
    ASSERT_EQ(scene->HellModelPigCount, 3);
    scene->IsGod = true;
    // With three pigs, the first two deaths must leave the level running.
    scene->OnHellModelPigDie();
    scene->OnHellModelPigDie();
    EXPECT_FALSE(Touch()->IsLevelEnd);
    scene->OnHellModelPigDie();
    EXPECT_TRUE(Touch()->IsLevelEnd);
    EXPECT_TRUE(scene->IsMapEnd);
    EXPECT_FALSE(scene->IsGod);
    scene->OnIsPitfall(nullptr);
    // The mask staying off shows that the late pitfall did not count as a loss.
    EXPECT_FALSE(QelUtils::FindGameObjectByNameInAllChildren(&Hud()->gameObject(), "sp_mask")->activeSelf());
    Frames(150);  // 2.5 s
    EXPECT_EQ(scene->MaxHellLevel, 1);
    // 150 frames are 2.5 s and 162 are 2.7 s, so the level must rise between them, around the 2.6
    // s mark.
    Frames(12);
    EXPECT_EQ(scene->MaxHellLevel, 2);
    EXPECT_TRUE(RunUntil([&] { return scene->NowMapIndex == 1 && Open(); }));
}

// The parking lobby hidden while the run played comes back over the next run when it ends.
TEST_F(SceneHell, EndingARunShowsTheLobbyOverTheNextOne) {
    Start(HellTable(2));
    // Opening the skins brings up the lobby, which is then hidden so that the run's end has
    // something to bring back.
    scene->OnClickSkin();
    ParkingController* lobby = ParkingController::instance.get();
    ASSERT_NE(lobby, nullptr);
    lobby->SetActivePanel(false);
    scene->OnTouchDown();
    scene->OnClickHellPanelNo();
    EXPECT_TRUE(lobby->IsOpen);
    // Ending the run has built the next one, so this is the new run's display.
    ASSERT_NE(Hud(), nullptr);
    // Later siblings are drawn over earlier ones, so the lobby must come after the display to
    // cover it.
    EXPECT_GT(lobby->transform().GetSiblingIndex(), Hud()->transform().GetSiblingIndex());
}
