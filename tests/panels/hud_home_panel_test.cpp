/*
 * Drives the home menu through stored player preferences and checks what it shows, stores and asks
 * for. A test first writes the preferences it depends on, then calls Open, which stores the level,
 * creates the panel and runs one frame; after that it looks up widgets by name, fires their click
 * handlers and advances frames. Requests for the lobby come back through an event that Open wires
 * to the lobbyAsks counter. Tests that open several menus in a row destroy each one before the
 * next.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/services/Social.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/CPlayerPrefs.h"
#include "framework/QelUtils.h"
#include "framework/tables/MapTemplate.h"
#include "framework/ui/PanelManager.h"
#include "panels/HomePanel.h"
#include "platform/GameApplication.h"
#include "support/EngineTest.h"
#include "HudStripTest.h"

namespace {

using engine::SceneObject;

class HudHomePanelTest : public HudStripTest {
protected:
    // The level is stored before Create, so the preference is in place while the panel starts up.
    // The setup callback captures score by reference and therefore has to run before Open returns;
    // the lobby handler inside it captures just this, because it lives on with the panel.
    HomePanel* Open(int level, float score = 0) {
        CPlayerPrefs::SetInt("GA-LevelIndex", level);
        HomePanel* p = PanelManager::Create<HomePanel>("UI/Prefabs/HomePanel", canvas, [&](HomePanel* h) {
            h->Lis_MapLis = lis;
            h->Score = score;
            h->ED_OnClickSkin += [this] { ++lobbyAsks; };
        });
        Frames(1);
        return p;
    }
    // Calls the click handler directly, without pointer input or ray tests, so it proves nothing
    // about whether a finger could reach the button. The name must exist in the scene.
    void Click(const char* name) const { Find(name)->GetComponent<engine::Button>()->onClick(); }
    std::string SpriteOf(const char* name) const { return Find(name)->GetComponent<engine::Image>()->sprite->name; }

    int lobbyAsks = 0;
};

TEST_F(HudHomePanelTest, LobbyHandOverFromLevelSix) {
    struct Case { int level; int unlocked; bool hint; int asks; };
    // Level 5 is one below the hand-over and does nothing. From level 6 a player without the
    // unlock gets the hint and no request yet, while one who has it causes one request at once and
    // sees no hint.
    const Case cases[] = {{5, 0, false, 0}, {6, 0, true, 0}, {6, 1, false, 1}, {9, 1, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        lobbyAsks = 0;
        CPlayerPrefs::SetInt("GA-UnlockParkingController", c.unlocked);
        HomePanel* home = Open(c.level);
        EXPECT_EQ(Find("GuidanceParkingPanel") != nullptr, c.hint);
        EXPECT_EQ(lobbyAsks, c.asks);
        // The hint can outlive the menu, so it is removed by itself; otherwise the next row would
        // find the old one.
        if (SceneObject* hint = Find("GuidanceParkingPanel")) engine::DestroyImmediate(hint);
        engine::DestroyImmediate(&home->gameObject());
    }
}

TEST_F(HudHomePanelTest, TappingTheLobbyHintOpensTheLobbyOnce) {
    Open(6);
    SceneObject* hint = Find("GuidanceParkingPanel");
    ASSERT_NE(hint, nullptr);
    // Searched under the hint because the menu has a btn_skin of its own.
    QelUtils::FindComponent<engine::Button>(hint, "btn_skin")->onClick();
    Frames(1);
    EXPECT_EQ(lobbyAsks, 1);
    EXPECT_EQ(CPlayerPrefs::GetInt("GA-UnlockParkingController", 0), 1);
    EXPECT_EQ(Find("GuidanceParkingPanel"), nullptr);
}

TEST_F(HudHomePanelTest, FirstTimePlayerSeesNoLobbyButtonNorGauge) {
    Open(1);
    EXPECT_FALSE(Find("btn_skin")->activeSelf());
    EXPECT_FALSE(Find("Image (1)")->activeSelf());
    EXPECT_FALSE(Find("btn_model")->activeSelf());
}

TEST_F(HudHomePanelTest, GaugeGlowsAndHintsOnlyWhenFull) {
    CPlayerPrefs::SetInt("GA-FirstPlayGame", 1);
    HomePanel* home = Open(1, 0.995f);
    EXPECT_TRUE(Find("Image (1)")->activeSelf());
    // 0.995 is 99.5 percent, so "99%" shows that the figure is cut off, not rounded up to a full
    // gauge.
    EXPECT_EQ(Find("tx_jd")->GetComponent<engine::Text>()->text(), "99%");
    EXPECT_FALSE(Find("gunGod")->activeSelf());
    home->SetGod(1);
    EXPECT_TRUE(Find("gunGod")->activeSelf());
    EXPECT_TRUE(Find("GuidanceGodPanel")->activeSelf());
    home->SetNoGodBtn(false);  // the scene reports a full-automatic gun
    EXPECT_FALSE(Find("GuidanceGodPanel")->activeSelf());
    EXPECT_FALSE(Find("Image (1)")->activeSelf());
}

TEST_F(HudHomePanelTest, SwitchesShowTheStoredState) {
    QelUtils::SetIsOpenSoundEffect(true);  // flips: now muted
    Open(1);
    EXPECT_EQ(SpriteOf("btn_sound"), "Btn_sound_off");
    Click("btn_sound");
    // The default of -1 tells a stored 0 from a key that was never written. This key holds
    // "muted", so 0 means sound on, while is_vibrate_on below holds "on", so 0 there means off.
    EXPECT_EQ(CPlayerPrefs::GetInt("IsSoundEffectMute", -1), 0);
    EXPECT_EQ(SpriteOf("btn_sound"), "Btn_sound_on");
    EXPECT_EQ(SpriteOf("btn_vibrate"), "Btn_vibrate_on");
    Click("btn_vibrate");
    EXPECT_EQ(CPlayerPrefs::GetInt("is_vibrate_on", -1), 0);
    EXPECT_EQ(SpriteOf("btn_vibrate"), "Btn_vibrate_off");
}

TEST_F(HudHomePanelTest, SecondSettingsTapFoldsFromHalfWay) {
    Open(1);
    auto* layout = Find("settingpanel")->GetComponent<engine::VerticalLayoutGroup>();
    Click("btn_setting");
    Frames(9);  // 0.15 s of the 0.3 s unfold
    const float halfWay = layout->spacing;
    // Strictly between both ends, so the second tap lands while the unfold is still running and
    // has to turn it round.
    EXPECT_GT(halfWay, -63.0f);
    EXPECT_LT(halfWay, 30.0f);
    Click("btn_setting");
    Frames(30);
    EXPECT_FLOAT_EQ(layout->spacing, -63.0f);
    EXPECT_FLOAT_EQ(Find("settingpanel")->GetComponent<engine::CanvasGroup>()->alpha, 0.0f);
}

TEST_F(HudHomePanelTest, LobbyHintStillWorksAfterTheHomeMenuClosed) {
    HomePanel* home = Open(6);
    home->FadeOutAndDestroy();
    Frames(30);
    ASSERT_EQ(Find("HomePanel"), nullptr);
    SceneObject* hint = Find("GuidanceParkingPanel");
    ASSERT_NE(hint, nullptr);
    QelUtils::FindComponent<engine::Button>(hint, "btn_skin")->onClick();
    Frames(1);
    EXPECT_EQ(lobbyAsks, 0);  // nobody is left to ask
    EXPECT_EQ(CPlayerPrefs::GetInt("GA-UnlockParkingController", 0), 1);
    EXPECT_EQ(Find("GuidanceParkingPanel"), nullptr);
    // The streamed front() is evaluated just when the check fails, that is, when the list has an
    // entry.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(HudHomePanelTest, RankingOpensTheLeaderboardOnlyWhenSignedIn) {
    for (bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        log.Clear();
        engine::Social::SetAuthenticated(signedIn);
        HomePanel* home = Open(1);
        home->gameObject().SendMessage("OnClickRanking");
        EXPECT_EQ(log.Count("Social: leaderboard screen"), signedIn ? 1 : 0);
        engine::DestroyImmediate(&home->gameObject());
    }
}

}  // namespace

