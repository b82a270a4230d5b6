// The home screens of campaign maps 7 to 10 with the lobby on, reached by winning the map before
// with centre hits, so the combo pop-up lives on over them: on the three screen shapes of the
// layout test it covers none of the map's counted targets (their boxes projected to the screen)
// and none of the lobby's labels and buttons. Saves build/screenshots/combo_home_map7.png ..
// combo_home_map10.png (the map's home screen) and combo_lobby_map7.png .. (the lobby opened
// over it).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/GameArchives.h"
#include "engine/Engine.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "framework/tables/ConfigManager.h"
#include "gameplay/GameScene.h"
#include "gameplay/objects/BrokenControl.h"
#include "lobby/ParkingController.h"
#include "panels/GamePanel.h"
#include "framework/QelUtils.h"
#include "engine/ui/Selectable.h"
#include "panels/HomePanel.h"
#include "panels/PopupScorePanel.h"
#include "panels/TouchPanel.h"
#include "support/AppInScene.h"
#include "support/EngineTest.h"
#include "tools/content/ContentCheck.h"

using namespace engine;
using namespace content_check;

namespace {

class ComboHomeRun : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ConfigManager::Initialize();
    }
    void TearDown() override {
        Screen::SetSize(kScreens[0].width, kScreens[0].height);
        ConfigManager::Reset();
        EngineTest::TearDown();
    }

    // A player who has won every map before `map`, with the lobby opened once before.
    static void StoreAPlayerAtMap(int map) {
        PlayerPrefs::SetInt(GameArchives::kCleanKey, 1);
        PlayerPrefs::SetInt("GA-OverLevelGroup", (map - 1) / 5);
        PlayerPrefs::SetInt("GA-NowMapIndex", (map - 1) % 5);
        PlayerPrefs::SetInt("GA-LevelIndex", map);
        PlayerPrefs::SetInt("GA-FirstPlayGame", 1);
        PlayerPrefs::SetInt("GA-UnlockParkingController", 1);
        PlayerPrefs::SetString("GA-PlayerModel", "1001");
        PlayerPrefs::Save();
    }

    bool FiringOpen() const {
        TouchPanel* touch = scene->sTouchPanel.get();
        return touch && !touch->IsLevelEnd && !touch->IsCameraMove && !scene->IsMapEnd && scene->TargetCount <= 0 &&
               !scene->Lis_BrokenControl.empty();
    }
    bool HomeOf(int map) const {
        TouchPanel* touch = scene->sTouchPanel.get();
        HomePanel* home = scene->sHomePanel.get();
        return scene->CampaignLevel() == map && home && home->gameObject().activeInHierarchy() && touch &&
               !touch->IsCameraMove && !scene->Lis_BrokenControl.empty();
    }

    // What the combo pop-up is drawn over on each screen shape: counted targets (their boxes
    // projected to the screen), and the labels and buttons of the home screen and of the lobby
    // where the pop-up is drawn after them.
    std::vector<std::string> Covered() {
        std::vector<std::string> covered;
        PopupScorePanel* combo = scene->sPopupScorePanel.get();
        if (!combo) return {"no combo pop-up"};
        std::vector<SceneObject*> panels;
        for (SceneObject* panel : {scene->sHomePanel.get() ? &scene->sHomePanel->gameObject() : nullptr,
                                   ParkingController::instance && ParkingController::instance->IsOpen
                                       ? &ParkingController::instance->gameObject()
                                       : nullptr})
            if (panel && DrawnOver(*combo, *panel)) panels.push_back(panel);
        for (const ScreenShape& shape : kScreens) {
            Screen::SetSize(shape.width, shape.height);
            Canvas::UpdateAll();
            const std::vector<HudPart> parts = ComboParts(*combo);
            for (size_t i = 0; i < scene->Lis_BrokenControl.size(); ++i) {
                BrokenControl* target = scene->Lis_BrokenControl[i].get();
                if (!target || target->IsBroken) continue;
                const Rect box = Project(ModelBounds(*target)).rect;
                for (const HudPart& part : parts)
                    if (box.Overlaps(part.rect)) covered.push_back(Str(shape.name, ": counted target ", i + 1, " under ", part.name));
            }
            for (SceneObject* panel : panels)
                for (const HudPart& own : HudParts(panel))
                    for (const HudPart& part : parts)
                        if (own.rect.Overlaps(part.rect))
                            covered.push_back(Str(shape.name, ": ", panel->name, "'s ", own.name, " under ", part.name));
        }
        Screen::SetSize(kScreens[0].width, kScreens[0].height);
        Canvas::UpdateAll();
        return covered;
    }
    // Whether the pop-up is drawn after `panel` (both are children of the canvas).
    static bool DrawnOver(PopupScorePanel& combo, SceneObject& panel) {
        return combo.transform().parent() != panel.transform().parent() ||
               combo.transform().GetSiblingIndex() > panel.transform().GetSiblingIndex();
    }
    void Shot(const std::string& name) {
        const auto file = std::filesystem::path(SCREENSHOT_DIR) / name;
        EXPECT_TRUE(ScreenCapture::CaptureScreenshot(file)) << file;
    }

    GameScene* scene = nullptr;
    testing_support::AppInScene app;
};

class ComboHomeMap : public ComboHomeRun, public ::testing::WithParamInterface<int> {};

TEST_P(ComboHomeMap, TheComboPopUpCoversNoTargetNorTheLobby) {
    const int map = GetParam();
    StoreAPlayerAtMap(map - 1);
    app.Make();
    Screen::SetSize(kScreens[0].width, kScreens[0].height);
    SceneManager::LoadScene("GameScene");
    ASSERT_TRUE(RunUntil([&] { return (scene = GameScene::instance.get()) && ParkingController::instance; }, 600));
    ParkingController::instance->OnStartGameClick();  // the lobby's campaign button
    ASSERT_TRUE(RunUntil([&] { return FiringOpen(); }, 1200)) << "map " << map - 1 << " never opened";
    scene->OnTouchDown();  // the first press opens the level display
    Frames(30);
    const BotResult won = ContentBot(*scene, [this](int n) { Frames(n); }).Play();
    ASSERT_TRUE(won.won) << "map " << map - 1 << ": " << won.note;
    ASSERT_GT(GameArchives::ComboCount, 0) << "map " << map - 1 << " was won without a combo";
    ASSERT_TRUE(RunUntil([&] { return HomeOf(map); }, 1800)) << "no home screen of map " << map;
    Frames(120);  // the level label and the camera settle
    for (const std::string& c : Covered()) ADD_FAILURE() << "home screen, " << c;
    Shot("combo_home_map" + std::to_string(map) + ".png");

    // Opened from the home screen, the lobby comes over the pop-up.
    scene->OnClickSkin();
    Frames(30);
    ASSERT_TRUE(ParkingController::instance && ParkingController::instance->IsOpen);
    EXPECT_FALSE(DrawnOver(*scene->sPopupScorePanel, ParkingController::instance->gameObject()));
    for (const std::string& c : Covered()) ADD_FAILURE() << "lobby, " << c;
    Shot("combo_lobby_map" + std::to_string(map) + ".png");

    // The pop-up at its biggest (three digits, every flame), with the lobby closed again.
    ParkingController::instance->SetActivePanel(false);
    scene->sPopupScorePanel->SetScore(115);
    Frames(30);
    for (const std::string& c : Covered()) ADD_FAILURE() << "combo 115, " << c;
}

INSTANTIATE_TEST_SUITE_P(MapsSevenToTen, ComboHomeMap, ::testing::Range(7, 11),
                         [](const auto& info) { return "Map_" + std::to_string(info.param); });

}  // namespace
