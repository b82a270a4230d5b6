/*
 * Drives whole scene switches through LoadingScene and checks the scene mode machine of SceneBase.
 * A request sets Loading and NextScene at once; over the following frames a fade object covers the
 * screen, a blank scene releases resources, the target loads, the cover fades out and Loading
 * drops back to false. The tests step frames themselves and read progress from that static flag,
 * the active scene, the log and a counter that goes up when the target scene wakes. Since the flag
 * and the counter outlive a test, the fixture resets them. The scene mode tests use a controller
 * with two empty modes and need no scene files.
 */
#include <filesystem>

#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "framework/LoadingScene.h"
#include "framework/QelUtils.h"
#include "framework/SceneBase.h"
#include "support/EngineTest.h"

namespace {

using namespace engine;

// Counts how often the target scene's object wakes.
class Fw6LoadCounter : public Component {
    COMPONENT(Fw6LoadCounter)
public:
    // Static because the component is created from scene data and the tests hold no pointer to it.
    // It survives from test to test, so SetUp zeroes it.
    static inline int awakes = 0;
    void Awake() override { ++awakes; }
};
// Registration lets the scene file below create this component from its type name.
REGISTER_COMPONENT(Fw6LoadCounter);

class LoadingSceneTest : public testing_support::EngineTest {
protected:
    // A test that stopped in the middle of a switch would leave Loading true, and a request made
    // while it is true starts no new switch. Clearing it here and in TearDown keeps tests
    // independent.
    void SetUp() override {
        EngineTest::SetUp();
        LoadingScene::Loading = false;
        Fw6LoadCounter::awakes = 0;
    }
    // The slow motion test changes the global time scale, so it is put back to 1 here.
    void TearDown() override {
        Time::SetTimeScale(1.0f);
        EngineTest::TearDown();
        LoadingScene::Loading = false;
    }
    // The game's loading scenes beside two small scenes of this test.
    void UseFixtureScenes() {
        // Resources has one root at a time, so moving it hides the game's own folder. The loading
        // scenes are therefore copied next to the two test scenes before the root is changed.
        auto scenes = tempDir() / "assets/Scenes";
        std::filesystem::create_directories(scenes);
        for (const char* name : {"LoadingScene", "LoadingBlankScene"})
            std::filesystem::copy_file(testing_support::AssetsDir() / "Scenes" / (std::string(name) + ".scene.json"),
                                       scenes / (std::string(name) + ".scene.json"));
        WriteFile("assets/Scenes/Fw6Start.scene.json", R"({"objects":[{"name":"start"}]})");
        WriteFile("assets/Scenes/Fw6Target.scene.json",
                  R"({"objects":[{"name":"target","components":[{"type":"Fw6LoadCounter"}]}]})");
        // The root has to move before the load, since Fw6Start exists only in the temporary
        // folder. That scene is then the one a switch leaves.
        Resources::SetRoot(tempDir() / "assets");
        SceneManager::LoadScene("Fw6Start");
    }
    // Real frames of 1/60 s until the switch ends (at most 5 s).
    void FinishSwitch() {
        // Running out of frames is not reported here, so callers check Loading or the active scene
        // afterwards.
        for (int i = 0; i < 300 && LoadingScene::Loading; ++i) Frames(1);
    }
    // Looks the image up afresh on each call, because the fade object exists only during a switch.
    // Null means there is no fade object or it has no child with an Image.
    Image* Cover() {
        for (SceneObject* o : SceneObject::FindAllNamed("LoadingSceneFade"))
            return QelUtils::FindComponent<Image>(o, "Image");
        return nullptr;
    }
};

// The second request arrives before any frame has run and must not start a second switch: one wake
// of the target and one pass through the blank scene prove that. Afterwards the old scene, the
// blank scene and the fade object must be gone, leaving the target active.
TEST_F(LoadingSceneTest, TwoRequestsInOneFrameSwitchOnce) {
    UseFixtureScenes();
    LoadingScene::GotoScene("Fw6Target");
    LoadingScene::GotoScene("Fw6Target");
    EXPECT_TRUE(LoadingScene::Loading);
    EXPECT_EQ(LoadingScene::NextScene, "Fw6Target");
    FinishSwitch();
    EXPECT_FALSE(LoadingScene::Loading);
    EXPECT_EQ(Fw6LoadCounter::awakes, 1);
    EXPECT_EQ(log.Count("Loading Blank Scene: release resources."), 1);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Fw6Target");
    EXPECT_EQ(SceneManager::GetSceneByName("Fw6Start"), nullptr);
    EXPECT_EQ(SceneManager::GetSceneByName("LoadingBlankScene"), nullptr);
    EXPECT_TRUE(SceneObject::FindAllNamed("LoadingSceneFade").empty()) << "the fade object is gone";
}

// At a time scale of 0.1 a fade of 0.3 s in game time would last 3 s, or 180 frames. The bounds
// below can only hold if the fade counts real time.
TEST_F(LoadingSceneTest, CoverRunsOnRealTimeInSlowMotion) {
    UseFixtureScenes();
    Time::SetTimeScale(0.1f);
    LoadingScene::GotoScene("Fw6Target");
    Frames(1);
    ASSERT_NE(Cover(), nullptr);
    // After one frame of a 0.3 s fade the alpha is about (1/60) / 0.3 = 0.06, well below the
    // limit.
    EXPECT_LT(Cover()->color.a, 0.2f);
    // Frames of 1/60 s of real time: 0.3 s to cover, two loads, 0.3 s to uncover.
    int covered = 1;
    // The count starts at 1 for the frame already run above. The limit of 100 keeps a stalled
    // switch from hanging the test.
    while (covered < 100 && Fw6LoadCounter::awakes == 0) {
        Frames(1);
        ++covered;
    }
    // 0.3 s at 60 frames per second is 18 frames, and up to four more are allowed for the two
    // loads.
    EXPECT_GE(covered, 18);
    EXPECT_LE(covered, 22);
    int uncovered = 0;
    while (uncovered < 100 && LoadingScene::Loading) {
        Frames(1);
        ++uncovered;
    }
    // The uncovering is counted from the frame in which the target woke, so 18 frames are expected
    // with a small margin for where that frame falls.
    EXPECT_GE(uncovered, 17);
    EXPECT_LE(uncovered, 20);
}

// Goes to the target and back, which shows that a finished switch leaves no state that blocks the
// next one. The log keeps both passes through the blank scene, hence a count of 2.
TEST_F(LoadingSceneTest, ANewSwitchWorksAfterTheLastOneEnded) {
    UseFixtureScenes();
    LoadingScene::GotoScene("Fw6Target");
    FinishSwitch();
    LoadingScene::GotoScene("Fw6Start");
    FinishSwitch();
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Fw6Start");
    EXPECT_EQ(log.Count("Loading Blank Scene: release resources."), 2);
}

// Both the target and the loading scene are checked before the switch begins. The second call
// reaches its own error message, so the first refusal did not leave Loading set.
TEST_F(LoadingSceneTest, UnknownScenesAreRefused) {
    UseFixtureScenes();
    LoadingScene::GotoScene("NoSuchScene");
    LoadingScene::GotoScene("Fw6Target", "NoLoadingScene");
    EXPECT_FALSE(LoadingScene::Loading);
    EXPECT_TRUE(log.Contains("there is no scene 'NoSuchScene'"));
    EXPECT_TRUE(log.Contains("there is no scene 'NoLoadingScene'"));
    // Gives a wrongly queued switch a chance to show itself before the active scene is checked.
    Frames(2);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Fw6Start");
}

// This loading scene has the fade component but no image to fade. The problem is logged and the
// switch still runs to its end, so Loading is not left true for good.
TEST_F(LoadingSceneTest, FadeWithoutImageStillFinishes) {
    UseFixtureScenes();
    WriteFile("assets/Scenes/Fw6BareLoading.scene.json",
              R"({"objects":[{"name":"fade","components":[{"type":"LoadingSceneFade"}]}]})");
    LoadingScene::GotoScene("Fw6Target", "Fw6BareLoading");
    FinishSwitch();
    EXPECT_FALSE(LoadingScene::Loading);
    EXPECT_EQ(Fw6LoadCounter::awakes, 1);
    EXPECT_TRUE(log.Contains("has no child 'Image'"));
}

// Runs without the fixture scenes, so it tests the project's own scene data: the canvas parts must
// exist, CutScreen must carry a CanvasGroup, and the loading scene must have its image.
TEST_F(LoadingSceneTest, GameScenesDataSwitchesToTheGameScene) {
    LoadingScene::GotoScene("GameScene");
    FinishSwitch();
    EXPECT_FALSE(LoadingScene::Loading);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "GameScene");
    SceneObject* canvas = SceneObject::Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    for (const char* part : {"CutScreen", "TipsParent", "TopParent"})
        EXPECT_NE(QelUtils::FindGameObjectByNameInAllChildren(canvas, part), nullptr) << part;
    EXPECT_NE(QelUtils::FindComponent<CanvasGroup>(canvas, "CutScreen"), nullptr);
    EXPECT_FALSE(log.Contains("has no child 'Image'"));
}

// A scene controller with two scene modes.
class Fw6Controller : public SceneBase {
    COMPONENT(Fw6Controller)
};
// The two modes are empty and differ only in type, which is what SwitchSceneMode selects by.
class Fw6ModeA : public SceneModeProxy<Fw6Controller> {
    COMPONENT(Fw6ModeA)
};
class Fw6ModeB : public SceneModeProxy<Fw6Controller> {
    COMPONENT(Fw6ModeB)
};

class SceneBaseTest : public testing_support::EngineTest {};

// Adding the controller is enough to bring up the pool and timer services, as the log shows.
// Ticking a machine without modes must be harmless and leave the current state null.
TEST_F(SceneBaseTest, WakesTheServicesAndTicksAnEmptyMachine) {
    auto* c = SceneObject::Create("scene")->AddComponent<Fw6Controller>();
    EXPECT_TRUE(log.Contains("PoolManager"));
    EXPECT_TRUE(log.Contains("TimerManager"));
    Frames(3);
    EXPECT_EQ(c->sceneModeFSM().CurState(), nullptr);
}

// Adding a mode creates an object named after its type and links it to the controller, but does
// not start it. A switch is a request carried out in the next frame, and that one frame both
// leaves the old mode and enters the new one.
TEST_F(SceneBaseTest, SceneModesRunOneAtATime) {
    auto* c = SceneObject::Create("scene")->AddComponent<Fw6Controller>();
    Fw6ModeA* a = c->AddSceneModeProxy<Fw6ModeA, Fw6Controller>();
    Fw6ModeB* b = c->AddSceneModeProxy<Fw6ModeB, Fw6Controller>();
    EXPECT_EQ(a->gameObject().name, "Fw6ModeA");
    EXPECT_EQ(a->Main(), c);
    EXPECT_FALSE(a->IsRunning);
    c->SwitchSceneMode<Fw6ModeA>();
    EXPECT_FALSE(a->IsRunning) << "entered at the next frame";
    Frames(1);
    EXPECT_TRUE(a->IsRunning);
    c->SwitchSceneMode<Fw6ModeB>();
    Frames(1);
    EXPECT_FALSE(a->IsRunning);
    EXPECT_TRUE(b->IsRunning);
}

}  // namespace
