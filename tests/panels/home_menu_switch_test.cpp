// The home menu with the lobby switch off (GOLDSHOT_PARKING_OPEN=0): the mode button, and past
// level 50 the Hell hint that opens the carousel guided.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/ui/Selectable.h"
#include "framework/CPlayerPrefs.h"
#include "framework/QelUtils.h"
#include "framework/ui/PanelManager.h"
#include "panels/HomePanel.h"
#include "HudStripTest.h"

namespace {

class HomeMenuSwitch : public HudStripTest {
protected:
    void TearDown() override {
        ::unsetenv("GOLDSHOT_PARKING_OPEN");
        HudStripTest::TearDown();
    }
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
    std::vector<bool> modes;
    int lobbyAsks = 0;
};

TEST_F(HomeMenuSwitch, TheModeButtonShowsOnlyWithoutTheLobbyAfterAFirstLevel) {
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
        engine::DestroyImmediate(&home->gameObject());
    }
}

TEST_F(HomeMenuSwitch, PastLevelFiftyTheHellHintOpensTheGuidedCarouselOnce) {
    ::setenv("GOLDSHOT_PARKING_OPEN", "0", 1);
    Open(50);
    EXPECT_EQ(Find("GuidancePanel"), nullptr);
    Open(51);
    EXPECT_EQ(lobbyAsks, 0) << "no lobby without the switch";
    engine::SceneObject* hint = Find("GuidancePanel");
    ASSERT_NE(hint, nullptr);
    QelUtils::FindComponent<engine::Button>(hint, "btn_model")->onClick();
    Frames(1);
    EXPECT_EQ(modes, std::vector<bool>{true});
    EXPECT_EQ(CPlayerPrefs::GetInt("GA-UnlockHellMode", 0), 1);
    EXPECT_EQ(Find("GuidancePanel"), nullptr);
    Open(52);
    EXPECT_EQ(Find("GuidancePanel"), nullptr) << "once";
}

}  // namespace
