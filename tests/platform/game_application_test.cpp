/*
 * Runs the application's start-up, pausing, focus changes and first scene on the desktop, and
 * judges them by the analytics events and log lines they leave. The application is created by the
 * first call of Instance, or by loading the first scene, and lives in the long-running scene, so
 * later loads find the same object. The clock is fixed and moves when a test advances it, which
 * makes reported times exact. Most of the setup is shared static state, so the fixture and the
 * tests that change it put it back.
 */
#include "archive/GameArchives.h"
#include "engine/Engine.h"
#include "engine/services/Analytics.h"
#include "engine/services/LocalClock.h"
#include "framework/LoadingScene.h"
#include "framework/SampleSound2D.h"
#include "framework/Sound2D.h"
#include "framework/tables/ConfigManager.h"
#include "platform/GameApplication.h"
#include "tests/platform/PlatformTest.h"

using namespace engine;
using plat_test::PlatformTest;

namespace {
class PlatGameApp : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The scene name is static and outlives the test. It is saved here and emptied so that
        // start-up does not move on to another scene, then restored in TearDown.
        mScene = GameApplication::StartupScene;
        GameApplication::StartupScene = "";
        LocalClock::SetFixed({2026, 6, 1, 10, 0, 0});
        GameArchives::s_game_time = LocalClock::Now();  // as the archive's start of the run does
    }
    void TearDown() override {
        GameApplication::StartupScene = mScene;
        PlatformTest::TearDown();
    }
    // Names in sending order, so that comparing the list also catches an additional or repeated
    // event.
    std::vector<std::string> SentNames() const {
        std::vector<std::string> names;
        for (auto& e : Analytics::Sent()) names.push_back(e.name);
        return names;
    }
    std::string mScene;
};
}  // namespace

TEST_F(PlatGameApp, InstanceCreatesTheApplicationAndRunsStartUp) {
    GameApplication* app = GameApplication::Instance();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(GameApplication::Instance(), app);
    EXPECT_EQ(app->gameObject().name, "__qelapplication__");
    EXPECT_EQ(app->gameObject().scene(), SceneManager::RunLongScene());
    EXPECT_TRUE(app->standalone());
    EXPECT_NE(app->GetComponent<Sound2D>(), nullptr);
    EXPECT_NE(app->GetComponent<Sound3D>(), nullptr);
    EXPECT_TRUE(SampleSound2D::OnKey2Audio);
    EXPECT_EQ(Application::targetFrameRate(), 60);
    EXPECT_TRUE(log.Contains("RegisterLocalNotification"));
    EXPECT_TRUE(nativeCalls.empty());  // the desktop answers without a native layer
}

TEST_F(PlatGameApp, LoadGameIsSentOnTheFirstRunOnly) {
    GameApplication::Instance();
    ASSERT_EQ(SentNames(), (std::vector<std::string>{"HC-LoadGame"}));
    EXPECT_EQ(ParamsText(*Analytics::Sent()[0].parameters), "data:LoadGame ");

    engine().Reset();  // a second run on the same store
    GameApplication* again = GameApplication::Instance();
    EXPECT_NE(again, nullptr);
    // The stored data outlives the reset, so the new run knows that the event has already been
    // sent.
    EXPECT_TRUE(SentNames().empty());
    EXPECT_TRUE(log.Contains("RegisterLocalNotification"));
}

TEST_F(PlatGameApp, PauseReportsTheForegroundTime) {
    GameApplication* app = GameApplication::Instance();
    // Removes the start-up event, so that indices 0 to 2 below are the three pauses.
    Analytics::ClearSent();
    // Reported as Number by the first pause and back at 0 for the following ones.
    GameArchives::OnLineGameTimes = 3;
    // Fractions are cut off in the report: 125.7 seconds become 125. The second pause follows 10
    // seconds later without a resume and reports 135, from 135.7. After the resume the measurement
    // starts afresh, giving 5.
    LocalClock::Advance(125.7);
    engine().SetPaused(true);
    LocalClock::Advance(10);
    engine().SetPaused(true);  // no resume between: measured from the same start
    LocalClock::Advance(100);
    engine().SetPaused(false);
    LocalClock::Advance(5);
    engine().SetPaused(true);
    ASSERT_EQ(SentNames(), (std::vector<std::string>{"background", "background", "background"}));
    const char* expected[] = {
        "time:125 Number:3 allNumber:1 outLv:-1 ",
        "time:135 Number:0 allNumber:1 outLv:-1 ",
        "time:5 Number:0 allNumber:1 outLv:-1 ",
    };
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ParamsText(*Analytics::Sent()[i].parameters), expected[i]);
    EXPECT_TRUE(log.Contains("通用统计:background : time:125"));
    (void)app;
}

TEST_F(PlatGameApp, GainingFocusOnlyClearsNotifications) {
    GameApplication::Instance();
    // Drops the start-up lines, so that the comparison below covers exactly what gaining focus
    // writes.
    log.Clear();
    engine().SetFocus(true);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"ClearAllLocalNotifications"}));
}

TEST_F(PlatGameApp, LosingFocusSchedulesTheComebackNotifications) {
    GameApplication::Instance();
    log.Clear();
    engine().SetFocus(false);
    auto added = LinesStartingWith("AddLocalNotification:");
    ASSERT_EQ(added.size(), 7u);
    // The old notifications are cleared before new ones are added, so repeated losses of focus do
    // not pile them up.
    EXPECT_EQ(log.lines().front(), "ClearAllLocalNotifications");
    EXPECT_EQ(added[0], "AddLocalNotification:Your guns miss you! Come back for a free gift.  wait:24h");
}

TEST_F(PlatGameApp, MissingMessageRowSkipsItsNotifications) {
    // Columns are separated by %^%, and @1801 names a row in the string table. The row for the
    // third day has an empty text and the one for the fourth day is absent; both must be logged
    // and skipped while the first is still scheduled.
    WriteFile("assets/Config/MessageTemplate.txt", "# key%^%StringKeys\nnotify:nextday%^%@1801\nnotify:thirdday%^%\n");
    WriteFile("assets/Config/StringTemplate.txt", "# key%^%text\n@1801%^%Come back\n");
    Resources::SetRoot(tempDir() / "assets");
    // The tables have to be read again after the root changes, here and when it is put back at the
    // end.
    ConfigManager::Reset();
    GameApplication::Instance();
    log.Clear();
    engine().SetFocus(false);
    EXPECT_EQ(LinesStartingWith("AddLocalNotification:"),
              (std::vector<std::string>{"AddLocalNotification:Come back  wait:24h"}));
    EXPECT_TRUE(log.Contains("row 'notify:thirdday' is missing or has no text"));
    EXPECT_TRUE(log.Contains("row 'notify:fourthday' is missing or has no text"));
    Resources::SetRoot(testing_support::AssetsDir());
    ConfigManager::Reset();
}

TEST_F(PlatGameApp, FirstSceneStartsTheGameThroughTheLoadingScenes) {
    GameApplication::StartupScene = "GameScene";
    SceneManager::LoadScene(SceneManager::FirstSceneName());
    // Waits for the scene for at most 120 frames, so a failed load ends the loop. The null check
    // covers frames in which no scene is active.
    for (int i = 0; i < 120 && !(SceneManager::GetActiveScene() && SceneManager::GetActiveScene()->name() == "GameScene");
         ++i)
        Frames(1);
    Frames(30);  // the fade out
    ASSERT_EQ(SceneManager::GetActiveScene()->name(), "GameScene");
    EXPECT_FALSE(LoadingScene::Loading);
    ASSERT_NE(GameApplication::Instance(), nullptr);
    EXPECT_EQ(GameApplication::Instance()->gameObject().scene(), SceneManager::RunLongScene());

    const std::vector<std::string> steps = {
        "GameApplication: start-up",
        "Analytics event HC-LoadGame",
        "Social: authenticate",
        "RegisterLocalNotification",
        "GameApplication: to GameScene through LoadingScene",
        "Scene loaded: LoadingScene",
        "Scene loaded: LoadingBlankScene",
        "Scene loaded: GameScene",
    };
    // Looks for the steps in order while allowing other lines between them: `at` moves on when a
    // line starts with the step being waited for. If it stops early, it points at the first step
    // not found, which the failure message names.
    size_t at = 0;
    for (const auto& line : log.lines())
        if (at < steps.size() && line.rfind(steps[at], 0) == 0) ++at;
    EXPECT_EQ(at, steps.size()) << "missing step: " << (at < steps.size() ? steps[at] : "");
}

TEST_F(PlatGameApp, ReloadedFirstSceneDoesNotRunTheStartUpAgain) {
    SceneManager::LoadScene(SceneManager::FirstSceneName());
    Frames(2);
    GameApplication* first = GameApplication::Instance();
    SceneManager::LoadScene(SceneManager::FirstSceneName());
    Frames(2);
    EXPECT_EQ(GameApplication::Instance(), first);
    // The reload must leave the running application as the sole one: its object exists once, no
    // object named "GameApplication" remains from the scene, and start-up was logged a single
    // time.
    EXPECT_EQ(SceneObject::FindAllNamed("__qelapplication__").size(), 1u);
    EXPECT_EQ(SceneObject::FindAllNamed("GameApplication").size(), 0u);
    EXPECT_EQ(log.Count("GameApplication: start-up"), 1);
    EXPECT_TRUE(log.Contains("one already runs"));
}
