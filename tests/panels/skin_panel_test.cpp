// The gun list's analytics on close and the gun button's visibility by platform and level.
#include <gtest/gtest.h>

#include <string>

#include "archive/GameArchives.h"
#include "engine/Engine.h"
#include "engine/services/PlayerPrefs.h"
#include "framework/ui/PanelManager.h"
#include "panels/SkinPanel.h"
#include "support/MenuTest.h"

using namespace engine;

namespace {
// Fixture that opens the gun list and counts its close callbacks.
class GunList : public testing_support::MenuTest {
protected:
    SkinPanel* Open() {
        SkinPanel* list = PanelManager::Create<SkinPanel>(
            "UI/Prefabs/SkinPanel", canvas, ED_1Param<SkinPanel*>([this](SkinPanel* p) {
                // Stores the pick as the selected model, so the list's picks take effect in the
                // archive during these tests.
                p->ED_OnClickSelectSkin += [](std::string key) { GameArchives::SetSelectModel(key); };
                p->ED_OnClickClose += [this] { ++closes; };
            }));
        Frames(2);
        return list;
    }
    int closes = 0;
};
}  // namespace

// The first half closes without a pick: two taps give one close and no event. The second half
// picks 1025, 1001 and 1025 again, ending on a gun other than the starting 1001, and sends one
// event for the three picks.
TEST_F(GunList, ClosingSendsTheLastPickedGunOnlyWhenItChanged) {
    GameArchives::SetPlayerModel("1001");
    SkinPanel* list = Open();
    Tap("btn_close");
    Tap("btn_close");
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(Sent("chooseGun"), 0);
    // Removed at once so that the next btn_close looked up by name belongs to the new list.
    DestroyImmediate(&list->gameObject());

    list = Open();
    list->OnSelectSkin("1025");
    list->OnSelectSkin("1001");
    list->OnSelectSkin("1025");
    Tap("btn_close");
    EXPECT_EQ(Sent("chooseGun"), 1);
    EXPECT_EQ(Param("chooseGun", "key"), Text("1025"));
    // The player's model is static, so it is put back for later tests.
    GameArchives::SetPlayerModel("1001");
}

// One SkinBtn lives through all the cases, so it has to notice the changed platform and level by
// itself.
TEST_F(GunList, TheGunButtonShowsByPlatformAndLevel) {
    struct Case {
        RuntimePlatform platform;
        int level;
        bool shown;
    };
    // On Android the button appears from level 6, and 5 and 6 test both sides of that limit. The
    // Linux player shows it at level 1 already.
    const Case cases[] = {{RuntimePlatform::Android, 5, false},
                          {RuntimePlatform::Android, 6, true},
                          {RuntimePlatform::LinuxPlayer, 1, true}};
    SceneObject* button = SceneObject::Create("btn_gun", canvas);
    auto* skinBtn = button->AddComponent<SkinBtn>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Application::SetPlatform(c.platform);
        PlayerPrefs::SetInt("GA-LevelIndex", c.level);
        // At 60 frames a second, 61 frames guarantee that one of those looks falls after the
        // change.
        Frames(61);  // it looks again every second
        EXPECT_EQ(skinBtn->IsShown(), c.shown);
    }
    // The platform is static too, and later tests expect the Linux player.
    Application::SetPlatform(RuntimePlatform::LinuxPlayer);
}
