/*
 * Checks what the game scene looks like once it has been set up: the objects it finds, the scenery
 * it shows in each mode and the way from start-up to a playable first map. These tests run on the
 * game's own scenes and tables, so they also fail when an asset loses a node or state that the
 * code looks up. The choice of scenery is tested apart as a plain function, with scripted draws in
 * place of random ones.
 */
#include <gtest/gtest.h>

#include <deque>

#include "archive/GameArchives.h"
#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "framework/QelUtils.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/ui/UGUIAnimationEvent.h"
#include "gameplay/GameScene.h"
#include "gameplay/GameSetting.h"
#include "panels/TouchPanel.h"
#include "platform/GameApplication.h"
#include "support/EngineTest.h"

using namespace engine;
using Mode = GameScene::GameMode;

namespace {
class SceneSetup : public testing_support::EngineTest {};

// Positions are compared by distance with a small tolerance, since they come out of float
// transforms.
float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
}  // namespace

TEST_F(SceneSetup, EveryLookUpIsFoundInTheAuthoredScene) {
    SceneManager::LoadScene("GameScene");
    Frames(90);  // the gun has risen again
    GameScene* scene = GameScene::instance.get();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->Tran_Art);
    EXPECT_TRUE(scene->sLight);
    EXPECT_TRUE(scene->sAn_ParentEvent);
    EXPECT_TRUE(scene->sShakeObj);
    EXPECT_TRUE(scene->sPopupGold);
    // A new player holds the default gun, under the gun's turning node.
    ASSERT_NE(scene->SkinTemp, nullptr);
    EXPECT_TRUE(scene->SkinTemp->Default);
    ASSERT_TRUE(scene->Obj_Gunsight);
    EXPECT_EQ(scene->Obj_Gunsight->transform().parent(), scene->Tran_WeaponRot.get());
    EXPECT_TRUE(scene->Tran_Ammo);
    EXPECT_TRUE(scene->Obj_SightTager);
    ASSERT_TRUE(scene->An_Parent);
    // These animator states are looked up by name, so renaming one in the asset shows here first.
    for (const char* state : {"0", "map_3_idle_point_0", "Null", "camera_gun_up", "camera_gun_down"})
        EXPECT_TRUE(scene->An_Parent->HasState(state)) << state;
    ASSERT_NE(scene->An_Parent->gameObject().transform().parent(), nullptr);  // the rig node camera moves tween

    const GameSetting* setting = GameSetting::Instance();
    ASSERT_NE(Camera::main(), nullptr);
    EXPECT_LT(Distance(Camera::main()->gameObject().transform().position(), setting->CameraPos_Start), 1e-4f);
    ASSERT_TRUE(scene->Tran_WeaponRot);
    EXPECT_EQ(scene->Tran_WeaponRot->parent(), scene->Tran_Weapon.get());
    EXPECT_LT(Distance(scene->Tran_WeaponRot->position(), setting->WeaponPos_Start), 1e-4f);

    SceneObject* art = &scene->Tran_Art->gameObject();
    for (const char* name : {"CamerControl", "PopupGold"})
        EXPECT_NE(QelUtils::FindGameObjectByNameInAllChildren(art, name), nullptr) << name;
    SceneObject* canvas = SceneObject::Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    for (const char* name : {"TipsParent", "TopParent"})
        EXPECT_NE(QelUtils::FindGameObjectByName(canvas, name), nullptr) << name;

    // The first wake always shows a campaign scenery.
    ASSERT_TRUE(scene->MapModel);
    // Which scenery appears is drawn, so the checks follow MapIndex instead of a fixed number.
    EXPECT_EQ(scene->MapModel->name, Str("map_", scene->MapIndex));
    EXPECT_TRUE(scene->TranPoint);
    EXPECT_FALSE(scene->isChangeMap);
    EXPECT_EQ(scene->BasicModeMapIndex, scene->MapIndex);
    EXPECT_TRUE(log.Contains(Str("GameScene: scenery map_", scene->MapIndex, " for BasicMode")));
    // A message beginning like this would report a failed look-up below Art, so its absence covers
    // nodes not named above.
    EXPECT_FALSE(log.Contains("GameScene: \"Art\" has no"));
}

TEST_F(SceneSetup, SceneryTemplatesHaveStationsAndRainExceptBounty) {
    for (int i = 0; i < GameSetting::kSceneries; ++i) {
        SceneObject* map = Resources::Instantiate(Str("Entities/Prefabs/Map/map_", i));
        ASSERT_NE(map, nullptr) << i;
        SceneObject* points = QelUtils::FindGameObjectByName(map, "TranPoint");
        ASSERT_NE(points, nullptr) << i;
        // Camera moves go from station to station, so with fewer than two there would be nowhere
        // to go.
        EXPECT_GE(points->childCount(), 2) << i;
        // Compares two truths: sceneries other than 4 must have rain, and 4, the Bounty one, must
        // not.
        EXPECT_EQ(QelUtils::FindGameObjectByName(map, "FX_Rain") != nullptr, i != 4) << i;
    }
}

TEST_F(SceneSetup, OtherModesShowTheirSceneryAndTheCampaignOneComesBack) {
    SceneManager::LoadScene("GameScene");
    Frames(2);
    GameScene* scene = GameScene::instance.get();
    ASSERT_NE(scene, nullptr);
    // Remembered because it was drawn at random; the return from the other modes must bring back
    // this very scenery.
    const int campaign = scene->MapIndex;
    const GameSetting* setting = GameSetting::Instance();

    scene->ChangeMapByModel(Mode::BountyMode);
    EXPECT_EQ(scene->MapIndex, 4);
    ASSERT_TRUE(scene->MapModel);
    EXPECT_EQ(scene->MapModel->name, "map_4");
    EXPECT_EQ(RenderSettings::fogColor, setting->FogColor[4]);
    EXPECT_EQ(scene->sLight->color, setting->LightColor[4]);
    // Goes from Bounty straight to Hell, so the return to the campaign starts from scenery 5 and
    // cannot rely on the previous one having been a campaign scenery.
    scene->ChangeMapByModel(Mode::HellMode);
    EXPECT_EQ(scene->MapIndex, 5);
    scene->ChangeMapByModel(Mode::BasicMode);
    EXPECT_EQ(scene->MapIndex, campaign);
    EXPECT_EQ(Camera::main()->backgroundColor, setting->BackGroudColor[campaign]);

    // One new group since the last change keeps the campaign scenery.
    scene->ClearAllLevelCount = 1;
    scene->ChangeMap();
    EXPECT_EQ(scene->MapIndex, campaign);
    EXPECT_FALSE(scene->isChangeMap);
    // At 2 the change goes through: the flag is raised and the count starts again from 0. The
    // shown scenery is excluded from the draw, so with two open the result is sure to be the other
    // one.
    scene->ClearAllLevelCount = 2;
    scene->ChangeMap();
    EXPECT_TRUE(scene->isChangeMap);
    EXPECT_EQ(scene->ClearAllLevelCount, 0);
    EXPECT_NE(scene->MapIndex, campaign);  // two campaign sceneries are open to a new player
}

#ifndef GAME_DEV_KEYS
TEST_F(SceneSetup, DeveloperKeysAreOffInAnOrdinaryBuild) {
    SceneManager::LoadScene("GameScene");
    Frames(2);
    const int gold = GameArchives::GoldCount();
    // Press and release fall in separate frames, so the scene gets a whole frame with the key
    // down.
    Input::InjectKey(KeyCode::C, true);
    Frames(1);
    Input::InjectKey(KeyCode::C, false);
    Frames(1);
    EXPECT_EQ(GameArchives::GoldCount(), gold);
}
#endif

namespace {
// Global because ScriptedDraw is passed as a plain function pointer and cannot carry state of its
// own.
std::deque<int> gDraws;
// Ignores the range it is given and hands out the next scripted number. A case must list as many
// draws as the choice makes, since front() needs an element.
int ScriptedDraw(int) {
    int v = gDraws.front();
    gDraws.pop_front();
    return v;
}

// The index shown now, the campaign index kept, and how many sceneries are open. In the cases -1
// stands for nothing shown yet and -99 for nothing kept.
struct SceneryCase {
    const char* what;
    Mode mode;
    int current, kept, count;
    std::deque<int> draws;
    int expected;
};
}  // namespace

TEST(SceneScenery, ChoiceByModeAndAvailableSceneries) {
    const SceneryCase cases[] = {
        {"first wake draws", Mode::BasicMode, -1, -99, 2, {1}, 1},
        {"draw differs from the shown one", Mode::BasicMode, 1, -99, 2, {1, 1, 0}, 0},
        {"one scenery: the shown one stays", Mode::BasicMode, 0, -99, 1, {}, 0},
        {"none open: index 0", Mode::BasicMode, -1, -99, 0, {}, 0},
        {"back from Bounty with one open", Mode::BasicMode, 4, -99, 1, {}, 0},
        {"kept campaign scenery", Mode::BasicMode, 5, 2, 4, {}, 2},
        {"Bounty", Mode::BountyMode, 2, 2, 4, {}, 4},
        {"Hell", Mode::HellMode, 2, 2, 4, {}, 5},
        {"other modes keep it", Mode::CrazyMode, 3, 3, 4, {}, 3},
    };
    // In the second case scenery 1 is shown and the draws are 1, 1 and 0: the first two repeat it
    // and are rejected, the third is taken. The queue must end empty, so a choice that draws too
    // seldom fails as well, and cases without draws must be settled by rule alone.
    for (const auto& c : cases) {
        gDraws = c.draws;
        EXPECT_EQ(GameScene::ChooseScenery(c.mode, c.current, c.kept, c.count, &ScriptedDraw), c.expected) << c.what;
        EXPECT_TRUE(gDraws.empty()) << c.what;
    }
}

TEST_F(SceneSetup, StartUpReachesTheSceneWithTheFirstMapOfTheFirstGroup) {
    // The start-up scene is a static setting shared with other tests. It is put back before the
    // first ASSERT, so a failure cannot leave it changed.
    const std::string before = GameApplication::StartupScene;
    GameApplication::StartupScene = "GameScene";
    SceneManager::LoadScene(SceneManager::FirstSceneName());
    // Stops as soon as the scene exists, and after 180 frames at the latest, so a start-up that
    // hangs fails at the ASSERT.
    for (int i = 0; i < 180 && !GameScene::instance; ++i) Frames(1);
    Frames(5);
    GameApplication::StartupScene = before;
    ASSERT_TRUE(GameScene::instance);
    EXPECT_TRUE(log.Contains("GameScene: scenery map_"));
    EXPECT_TRUE(log.Contains("Map_01  1"));
    EXPECT_TRUE(log.Contains("GameScene: map MapData/MapConfig/Map_01 built"));
    ASSERT_TRUE(GameScene::instance->Tran_ObjParent);
    EXPECT_GT(GameScene::instance->Tran_ObjParent->childCount(), 0);
    // Firing opens once the map's counted targets have registered.
    GameScene* scene = GameScene::instance.get();
    // Registered targets count this down, so zero or less means that none is awaited and firing
    // may open.
    EXPECT_LE(scene->TargetCount, 0);
    EXPECT_FALSE(scene->Lis_BrokenControl.empty());
    ASSERT_TRUE(scene->sTouchPanel);
    EXPECT_FALSE(scene->sTouchPanel->IsLevelEnd);
    EXPECT_FALSE(scene->sTouchPanel->IsNoGame);
}
