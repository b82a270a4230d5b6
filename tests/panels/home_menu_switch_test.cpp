// The home menu with the lobby switch off (GOLDSHOT_PARKING_OPEN=0): the mode button, and past
// level 50 the Hell hint that opens the carousel guided.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "archive/GameArchives.h"
#include "archive/LargeNumberController.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Selectable.h"
#include "framework/CPlayerPrefs.h"
#include "framework/QelUtils.h"
#include "framework/ui/PanelManager.h"
#include "panels/GoldPanel.h"
#include "panels/HomePanel.h"
#include "HudStripTest.h"

namespace {

// Fixture for the home menu: listeners turn the menu's events into fields the tests can compare, a
// list of mode requests and a count of lobby requests.
class HomeMenuSwitch : public HudStripTest {
protected:
    // The variable belongs to the whole process, so a value left set would decide how menus open
    // in later tests.
    void TearDown() override {
        ::unsetenv("GOLDSHOT_PARKING_OPEN");
        HudStripTest::TearDown();
    }
    // The level is stored before the panel is created, so it is already in place whenever the
    // panel reads it. The callback hands over the map list and the listeners, and one frame then
    // runs before the caller looks at anything.
    HomePanel* Open(int level) {
        CPlayerPrefs::SetInt("GA-LevelIndex", level);
        HomePanel* p = PanelManager::Create<HomePanel>("UI/Prefabs/HomePanel", canvas, [&](HomePanel* h) {
            h->Lis_MapLis = lis;
            h->ED_OnClickModel += [this](bool guided) { modes.push_back(guided); };
            h->ED_OnClickSkin += [this] { ++lobbyAsks; };
        });
        Frames(1);
        return p;
    }
    // One entry per mode request, in order, holding its guided flag; nothing clears it within a
    // test, so comparing the whole vector also counts the requests.
    std::vector<bool> modes;
    int lobbyAsks = 0;
};

TEST_F(HomeMenuSwitch, TheModeButtonShowsOnlyWithoutTheLobbyAfterAFirstLevel) {
    // A null setting leaves the variable untouched, so that case has to come first: once a later
    // case sets it, it stays set until TearDown.
    const struct {
        const char* setting;
        int firstPlay;
        bool shown;
    } cases[] = {{nullptr, 1, false}, {"0", 0, false}, {"0", 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "lobby on");
        if (c.setting) ::setenv("GOLDSHOT_PARKING_OPEN", c.setting, 1);
        CPlayerPrefs::SetInt("GA-FirstPlayGame", c.firstPlay);
        HomePanel* home = Open(3);
        EXPECT_EQ(Find("btn_model")->activeSelf(), c.shown);
        if (c.shown) {
            Find("btn_model")->GetComponent<engine::Button>()->onClick();
            EXPECT_EQ(modes, std::vector<bool>{false});
        }
        // Removed at once, so that the next round's Find cannot return this menu's button.
        engine::DestroyImmediate(&home->gameObject());
    }
}

TEST_F(HomeMenuSwitch, PastLevelFiftyTheHellHintOpensTheGuidedCarouselOnce) {
    ::setenv("GOLDSHOT_PARKING_OPEN", "0", 1);
    // Level 50 is the last one without the hint and 51 the first with it. The menu opened here
    // stays alive while the next one opens.
    Open(50);
    EXPECT_EQ(Find("GuidancePanel"), nullptr);
    Open(51);
    EXPECT_EQ(lobbyAsks, 0) << "no lobby without the switch";
    engine::SceneObject* hint = Find("GuidancePanel");
    ASSERT_NE(hint, nullptr);
    // Searched under the hint, because the home menus have a btn_model of their own, whose press
    // reports false instead of true.
    QelUtils::FindComponent<engine::Button>(hint, "btn_model")->onClick();
    Frames(1);
    EXPECT_EQ(modes, std::vector<bool>{true});
    EXPECT_EQ(CPlayerPrefs::GetInt("GA-UnlockHellMode", 0), 1);
    EXPECT_EQ(Find("GuidancePanel"), nullptr);
    Open(52);
    EXPECT_EQ(Find("GuidancePanel"), nullptr) << "once";
}

}  // namespace

// Without the lobby the home menu has the gem counter beside the gold one, both reading the
// store; the leaderboard button hides where the platform has no leaderboards (the desktop).
TEST_F(HomeMenuSwitch, WithoutTheLobbyGoldAndGemsShowSideBySide) {
    // The round with the lobby on goes first, so its check for no gem counter cannot meet one left
    // by the other round.
    for (const char* setting : {"1", "0"}) {
        SCOPED_TRACE(setting);
        ::setenv("GOLDSHOT_PARKING_OPEN", setting, 1);
        CPlayerPrefs::SetInt("GA-FirstPlayGame", 1);
        HomePanel* home = Open(3);
        GameArchives::SetGoldCount(1234);
        GameArchives::SetGemCount(56);
        // Twelve frames of 1/60 s make 0.2 s, enough for a read after both writes.
        Frames(12);  // the counters read the store every 0.1 s
        engine::SceneObject* gold = GoldPanel::Instance ? &GoldPanel::Instance->gameObject() : nullptr;
        engine::SceneObject* gems = GemPanel::Instance ? &GemPanel::Instance->gameObject() : nullptr;
        // Fatal, because the next line dereferences the pointer.
        ASSERT_NE(gold, nullptr);
        EXPECT_EQ(QelUtils::FindComponent<engine::Text>(gold, "lb_goldcount")->text(), LargeNumberController::ToText(1234.0f));
        EXPECT_FALSE(Find("btn_ranking")->activeInHierarchy()) << "no leaderboard on the desktop";
        // Wrapped in a std::string to compare the characters; == on two char pointers would
        // compare addresses.
        if (std::string(setting) == "1") {
            EXPECT_EQ(gems, nullptr) << "with the lobby on, only the gold";
        } else {
            ASSERT_NE(gems, nullptr);
            EXPECT_EQ(QelUtils::FindComponent<engine::Text>(gems, "lb_gemcount")->text(), "56");
            // Builds a rectangle from two opposite corners: (10, 20) and (110, 60) give a position
            // of (10, 20) and a size of 100 by 40.
            auto rectOf = [](engine::SceneObject* o) {
                const auto c = engine::RectTransform::Of(o)->GetWorldCorners();
                return engine::Rect{c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
            };
            const engine::Rect a = rectOf(gold), b = rectOf(gems);
            EXPECT_FALSE(a.Overlaps(b)) << "side by side";
            EXPECT_NEAR(a.center().y, b.center().y, 1.0f);
        }
        engine::DestroyImmediate(&home->gameObject());
    }
}
