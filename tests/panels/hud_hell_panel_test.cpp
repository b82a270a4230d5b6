// The Hell mode display: menu and play, the bullet counter, the loss mask with its revive
// countdown, the rewarded-video revive, the second loss of a run, and a closed display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/services/Analytics.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/TimerManager.h"
#include "framework/tables/StringTemplate.h"
#include "framework/ui/PanelManager.h"
#include "panels/GemFlyPanel.h"
#include "panels/HellPanel.h"
#include "panels/PopupTipsPanel.h"
#include "platform/QelApplicationImp.h"
#include "platform/QelApplicationStandaloneImp.h"
#include "platform/QelRecordingBridge.h"
#include "HudStripTest.h"

namespace {

using engine::SceneObject;

// Fixture for the Hell display: listeners count declines, revives and god presses, and the tests
// steer whether a video is available and how much time has passed.
class HudHellPanelTest : public HudStripTest {
protected:
    void SetUp() override {
        HudStripTest::SetUp();
        SceneObject::Create("TipsParent", canvas)->AddComponent<engine::RectTransform>();
        // The field is read at each query rather than copied, so a test can change the answer
        // while a display is open.
        QelApplicationStandaloneImp::SetCoin([this] { return videoAvailable; });
        GameApplication::Instance();  // its start-up lines are not the display's
        problems.clear();
    }
    void TearDown() override {
        // The callback set in SetUp holds a pointer to this fixture and lives in static state, so
        // it is replaced before the fixture goes away.
        QelApplicationStandaloneImp::SetCoin([] { return false; });
        HudStripTest::TearDown();
    }
    // By default no revive has been used; passing 1 opens the display as if the run had already
    // been continued once.
    HellPanel* Open(int level, int revivesUsed = 0, int bullets = 5, float score = 0) {
        HellPanel* p = PanelManager::Create<HellPanel>("UI/Prefabs/HellPanel", canvas, [&](HellPanel* h) {
            h->HellLEvelIndex = level;
            h->HellPanelResetCount = revivesUsed;
            h->BulletCount = bullets;
            h->Score = score;
            h->ED_OnClickNo += [this] { ++declined; };
            h->ED_OnClickReset += [this] { ++revived; };
            h->ED_OnClickGod += [this] { ++godClicks; };
        });
        Frames(1);
        return p;
    }
    std::string Label(const char* name) const { return Find(name)->GetComponent<engine::Text>()->text(); }
    // Gives an empty string when there is no toast or it has no text, so a comparison fails
    // instead of crashing.
    static std::string Toast() {
        PopupTipsPanel* toast = PopupTipsPanel::mPopupTipsPanel.get();
        auto* text = toast ? QelUtils::FindComponent<engine::Text>(&toast->gameObject(), "Text") : nullptr;
        return text ? text->text() : "";
    }
    // Asks for visibility through all parents, so a button inside a hidden group counts as hidden
    // even if it is active itself.
    bool Shown(const char* name) const { return Find(name)->activeInHierarchy(); }
    // Calls the handler directly, with no pointer event or hit test, so it can also press
    // something a player could not reach at that moment.
    void Tap(const char* name) { Find(name)->GetComponent<engine::Button>()->onClick(); }
    int SmallIcons() const {
        int n = 0;
        for (int i = 0; i < 3; ++i) n += Find("bulletb_" + std::to_string(i))->activeSelf();
        return n;
    }
    int Sent(const std::string& name) const {
        int n = 0;
        for (const auto& e : engine::Analytics::Sent()) n += e.name == name;
        return n;
    }
    // Runs frames up to `seconds` after the loss (a frame is 1/60 s).
    void Until(double seconds) {
        // The small allowance absorbs rounding in the summed frame times. 0.45 s is 27 frames;
        // should their sum end a hair below 0.45, a 28th frame would run without it.
        while (elapsed + 1e-9 < seconds) {
            Frames(1);
            elapsed += 1.0 / 60.0;
        }
    }

    bool videoAvailable = true;
    int declined = 0, revived = 0, godClicks = 0;
    // Advanced by Until alone; frames run directly through Frames are not counted.
    double elapsed = 0;
};

TEST_F(HudHellPanelTest, TheMenuShowsTheBestLevelUntilPlayStarts) {
    // Differs from the level opened, so the label shows which of the two it uses.
    engine::PlayerPrefs::SetInt("GA-HellLevelIndex", 12);
    HellPanel* panel = Open(1);
    EXPECT_EQ(Label("tx_level"), "Best: level 12");
    EXPECT_TRUE(Shown("btn_skin"));
    EXPECT_FALSE(Shown("btn_model")) << "the lobby's buttons choose the modes";
    EXPECT_FALSE(Shown("tx_count"));
    EXPECT_NE(Find("GoldPanel"), nullptr);
    EXPECT_NE(Find("GemPanel"), nullptr);
    // This call turns the menu into play: the label goes from the best level to the current one,
    // the menu button hides and the bullet count appears.
    panel->GameBullet(5);
    EXPECT_EQ(Label("tx_level"), "Level 1");
    EXPECT_FALSE(Shown("btn_skin"));
    EXPECT_TRUE(Shown("tx_count"));

    engine::DestroyImmediate(&panel->gameObject());
    // The stored best is still 12, yet in play the label must give the level opened.
    Open(4)->GameBullet(3);
    EXPECT_EQ(Label("tx_level"), "Level 4");
}

// Without the lobby the display carries the menu buttons; the leaderboard's hides where the
// platform has none (the desktop), as the home menu's does.
TEST_F(HudHellPanelTest, WithTheLobbyOffTheRankingButtonHidesOnTheDesktop) {
    ::setenv("GOLDSHOT_PARKING_OPEN", "0", 1);
    // The variable is cleared right after opening, so it cannot reach later tests; the checks need
    // only the display built under it.
    Open(1);
    ::unsetenv("GOLDSHOT_PARKING_OPEN");
    EXPECT_TRUE(Shown("btn_model"));
    EXPECT_TRUE(Shown("btn_achievement"));
    EXPECT_FALSE(GameApplication::Instance()->leaderboardSupported());
    EXPECT_FALSE(Shown("btn_ranking"));
}

TEST_F(HudHellPanelTest, TheBulletCounterFollowsTheShots) {
    struct Case { int bullets, shots; const char* text; int icons; bool empty; };
    // The icons stop at three: 5 bullets light 3, 2 left light 2, none left light 0, and -1 lights
    // all three beside the infinity sign.
    const Case cases[] = {{5, 0, "x5", 3, false}, {5, 3, "x2", 2, false}, {1, 1, "x0", 0, true}, {-1, 0, "∞", 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bullets) + " less " + std::to_string(c.shots));
        HellPanel* panel = Open(2);
        // Play takes its count from this call, not from the 5 that Open put in the field.
        panel->GameBullet(c.bullets);
        bool empty = false;
        for (int i = 0; i < c.shots; ++i) empty = panel->UseOneBullet();
        EXPECT_EQ(Label("tx_count"), c.text);
        EXPECT_EQ(SmallIcons(), c.icons);
        EXPECT_EQ(empty, c.empty);
        EXPECT_EQ(Find("godGroup")->activeSelf(), !c.empty);
        // Ending the map hides the count and the god group whatever is left, even with unlimited
        // bullets.
        panel->GameEnd();
        EXPECT_FALSE(Shown("tx_count"));
        EXPECT_FALSE(Find("godGroup")->activeSelf());
        engine::DestroyImmediate(&panel->gameObject());
    }
}

TEST_F(HudHellPanelTest, AFullGaugeGlowsAndDrainsWhenPressed) {
    HellPanel* panel = Open(2, 0, 5, 0.5f);
    EXPECT_EQ(Label("tx_jd"), "50%");
    // At half the press is reported, but starts no drain; only the press on a full gauge below
    // does.
    Tap("btn_god");
    EXPECT_EQ(godClicks, 1) << "every press is passed on";
    panel->SetGod(1, true);
    Frames(70);
    EXPECT_EQ(Label("tx_jd"), "100%");
    EXPECT_TRUE(Find("gunGod")->activeSelf());
    Tap("btn_god");
    EXPECT_EQ(godClicks, 2);
    EXPECT_FALSE(Find("gunGod")->activeSelf());
    // 2.5 s, the middle of the drain, hence the wide limits on the fill.
    Frames(150);
    const float half = Find("btn_god")->GetComponent<engine::Image>()->fillAmount();
    EXPECT_GT(half, 0.2f);
    EXPECT_LT(half, 0.8f);
    // 310 frames since the press, about 5.17 s, by which time the gauge must be empty.
    Frames(160);
    EXPECT_EQ(Label("tx_jd"), "0%");
}

// Ten at 0.5 s, nought at 10.5 s, and at 11.5 s the run is declined for the player.
TEST_F(HudHellPanelTest, TheReviveCountdownDeclinesWhenItRunsOut) {
    engine::PlayerPrefs::SetInt("GA-HellLevelIndex", 9);
    HellPanel* panel = Open(3);
    panel->GameBullet(4);
    panel->GameLose();
    EXPECT_TRUE(Shown("sp_mask"));
    EXPECT_EQ(Label("tx_mask_level"), "Level 3");
    EXPECT_EQ(Label("tx_mask_max"), "Best: level 9");
    EXPECT_TRUE(Shown("btn_Ads"));
    EXPECT_TRUE(Shown("@1132")) << "the revive title";
    // The samples lie 0.05 s around or after a change: 10 is due at 0.5 s, 9 at 1.5 s, 5 at 5.5 s
    // and 0 at 10.5 s. The first one shows that the label already reads 10 before the count
    // begins.
    const struct { double at; const char* shown; } ticks[] = {{0.45, "10"}, {0.55, "10"}, {1.55, "9"}, {5.55, "5"}, {10.55, "0"}};
    for (const auto& t : ticks) {
        Until(t.at);
        EXPECT_EQ(Label("tx_mask_time"), t.shown) << t.at << " s";
    }
    EXPECT_EQ(Find("time_9")->GetComponent<engine::Animator>()->currentStateName(), "time");
    EXPECT_EQ(declined, 0);
    // Just past the 11.5 s at which the decline is due, one second after nought.
    Until(11.55);
    EXPECT_EQ(declined, 1);
    EXPECT_FALSE(Shown("timeDown"));
    EXPECT_FALSE(Shown("btn_Ads"));
    // Another 2.45 s, in which a repeated decline would show up.
    Until(14);
    EXPECT_EQ(declined, 1) << "declined once";
    EXPECT_EQ(revived, 0);
}

TEST_F(HudHellPanelTest, TappingTheCountdownHurriesIt) {
    HellPanel* panel = Open(2);
    panel->GameLose();
    // 9 came at 1.5 s, 8 at 2.5 s and 7 at 3.5 s, so 7 has just appeared.
    Until(3.6);
    ASSERT_EQ(Label("tx_mask_time"), "7");
    Tap("timeDown");
    Frames(1);
    EXPECT_EQ(Label("tx_mask_time"), "6");
    Tap("timeDown");
    Frames(1);
    EXPECT_EQ(Label("tx_mask_time"), "5");
    // Restarts the measure at the last tap, give or take a frame. On the old cadence the next
    // change would come at 4.5 s, about 0.87 s from here, and the check at 0.95 s would already
    // find 4.
    elapsed = 0;
    Until(0.95);
    EXPECT_EQ(Label("tx_mask_time"), "5");
    Until(1.05);
    EXPECT_EQ(Label("tx_mask_time"), "4") << "the cadence restarts from the last tap";
}

TEST_F(HudHellPanelTest, AWatchedVideoRevivesOnceAndStopsTheCountdown) {
    HellPanel* panel = Open(5);
    panel->GameBullet(6);
    panel->GameLose();
    Until(2.6);
    // With no video to offer, the tap must leave the loss screen as it was, its countdown
    // included, and produce just the message.
    videoAvailable = false;
    Tap("btn_Ads");
    EXPECT_EQ(Sent("rewardedVideo"), 0) << "no video, no offer";
    EXPECT_EQ(Toast(), StringTemplate::TextOf("@1021")) << "the player is told";
    Until(3.6);
    EXPECT_EQ(Label("tx_mask_time"), "7") << "the countdown goes on";
    // Both counters start at nought and only grow, so a sum of nought means neither event was
    // raised.
    EXPECT_EQ(revived + declined, 0);

    videoAvailable = true;
    // Tapped at about 3.6 s, so the reward is due at about 3.9 s; the checks at 3.85 and 3.95 s
    // enclose it.
    Tap("btn_Ads");
    ASSERT_EQ(Sent("rewardedVideo"), 1);
    EXPECT_EQ(Sent("Ads_hellReset"), 1);
    Tap("btn_Ads");
    Tap("btn_No");
    EXPECT_EQ(Sent("rewardedVideo"), 1) << "the revive is chosen: later taps do nothing";
    Until(3.85);
    EXPECT_EQ(revived, 0) << "the reward follows 0.3 s later";
    Until(3.95);
    EXPECT_EQ(revived, 1);
    SceneObject* reward = Find("GemFlyPanel");
    ASSERT_NE(reward, nullptr) << "the revive's reward panel";
    EXPECT_EQ(reward->GetComponent<GemFlyPanel>()->GemCount, 1);
    // Well past 11.5 s, when the countdown would have declined had it gone on.
    Until(16);
    EXPECT_EQ(revived, 1);
    EXPECT_EQ(declined, 0);
    EXPECT_EQ(Label("tx_mask_time"), "7") << "the countdown stopped";
    // Exactly one such event was counted above; this finds it to check its details, the level
    // being the 5 the display was opened with.
    for (const auto& e : engine::Analytics::Sent())
        if (e.name == "rewardedVideo") {
            EXPECT_EQ(engine::ParamsText(e.parameters.value()), "action:finish from:hellReset level:5 ");
        }
}

TEST_F(HudHellPanelTest, ASecondLossOfTheRunOffersNoRevive) {
    // The second argument marks the revive as used, which makes this loss final.
    HellPanel* panel = Open(6, 1);
    panel->GameBullet(4);
    panel->GameLose();
    Frames(30);
    EXPECT_TRUE(Shown("sp_mask"));
    EXPECT_FALSE(Shown("btn_Ads"));
    EXPECT_FALSE(Shown("timeDown"));
    EXPECT_TRUE(Shown("@1134")) << "the game-over title";
    EXPECT_TRUE(Shown("@1135")) << "the button ends the run";
    // Longer than the whole 11.5 s countdown, so a hidden one would have declined by now.
    Until(13);
    EXPECT_EQ(declined, 0) << "no countdown runs";
    Tap("btn_No");
    EXPECT_EQ(declined, 1);
    // A second tap must not end the run again.
    Tap("btn_No");
    EXPECT_EQ(declined, 1);
}

// A display destroyed mid-countdown, mid-tween or while its revive is due calls nothing more.
TEST_F(HudHellPanelTest, NothingRunsIntoAClosedDisplay) {
    auto* timers = Singleton<TimerManager>::Instance();
    for (bool revivePending : {false, true}) {
        SCOPED_TRACE(revivePending ? "revive due" : "counting down");
        problems.clear();
        // Timers and tweens outside the display may already be running, so the later checks
        // compare with these counts, not with nought.
        const size_t scheduled = timers->scheduledCount();
        const int tweens = engine::Tween::ActiveCount();
        HellPanel* panel = Open(2);
        panel->GameBullet(3);
        panel->SetGod(1, true);
        panel->UseOneBullet();
        panel->GameLose();
        // 40 frames are 0.67 s, past the first tick at 0.5 s, so the countdown is under way when
        // the display goes.
        Frames(40);
        // The reward comes 0.3 s after the tap, so destroying the display straight afterwards
        // catches it still waiting.
        if (revivePending) Tap("btn_Ads");
        // Timers and tweens are added together: it is enough that something is still running, or
        // the checks after the destruction would prove nothing.
        EXPECT_GT(engine::Tween::ActiveCount() + static_cast<int>(timers->scheduledCount()),
                  tweens + static_cast<int>(scheduled));
        panel->DirectDestroy();
        Frames(1);
        EXPECT_EQ(Find("HellPanel"), nullptr);
        EXPECT_EQ(timers->scheduledCount(), scheduled) << "the countdown went with the display";
        EXPECT_EQ(engine::Tween::ActiveCount(), tweens);
        // 15 s, beyond both the 0.3 s reward delay and the end of the countdown.
        Frames(900);
        EXPECT_EQ(declined + revived, 0);
        EXPECT_TRUE(problems.empty()) << problems.front();
    }
}

// On a device the platform may drop a video request and never answer it (a newer request
// replaces it): the revive then waits, but declining still works.
class HudHellPanelOnDevice : public HudHellPanelTest {
protected:
    // Calls the strip fixture's SetUp and passes over the Hell fixture's, which sets up the
    // desktop video answer. The device side and its recording bridge are put in place before the
    // application is asked for, and the problems logged up to then are dropped.
    void SetUp() override {
        HudStripTest::SetUp();
        QelApplicationImp::UseStandalone(false);
        auto bridge = std::make_unique<QelRecordingBridge>();
        // Videos are reported as available, but nothing in the test delivers a result, so a
        // request stays open for good.
        bridge->boolAnswers["IsIncentivizedAdAvailableForTag"] = true;
        QelNativeBridge::SetCurrent(std::move(bridge));
        GameApplication::Instance();
        problems.clear();
    }
    // The strip fixture is torn down first, while the bridge is still in place; afterwards the
    // bridge is removed and the desktop side restored for the tests that follow.
    void TearDown() override {
        HudStripTest::TearDown();
        QelNativeBridge::SetCurrent(nullptr);
        QelApplicationImp::UseStandalone(true);
    }
};

TEST_F(HudHellPanelOnDevice, AVideoThatNeverReportsBackStrandsNoOne) {
    HellPanel* panel = Open(3);
    panel->GameLose();
    Until(1.6);
    ASSERT_EQ(Label("tx_mask_time"), "9");
    Tap("btn_Ads");
    // A running countdown would have reached 5 at 5.5 s, so a 9 here means it has stopped.
    Until(6);
    EXPECT_EQ(Label("tx_mask_time"), "9") << "the countdown waits for the video";
    Tap("btn_Ads");  // one video at a time
    // The pending request must not block this button, the one way left out of the loss screen.
    Tap("btn_No");
    EXPECT_EQ(declined, 1);
    // Far beyond the countdown's end, to show that it does not resume and decline a second time.
    Until(20);
    EXPECT_EQ(declined, 1);
    EXPECT_EQ(revived, 0);
}

}  // namespace
