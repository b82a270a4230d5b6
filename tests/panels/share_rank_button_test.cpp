/*
 * Checks that the rank button follows the native layer's answer about leaderboards and opens them
 * when pressed. The one test runs once for each answer. Its fixture replaces the native layer with
 * a bridge that gives that answer and notes the method names called. The bridge writes into the
 * fixture's list, so it has to be removed before the fixture is destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/services/Analytics.h"
#include "engine/ui/Selectable.h"
#include "panels/RankBtn.h"
#include "platform/GameApplication.h"
#include "platform/QelNativeBridge.h"
#include "support/EngineTest.h"

namespace {

// Answers every yes/no question of the native layer with `yes` and records the calls.
class AnsweringBridge : public QelNativeBridge {
public:
    // The list belongs to the caller and must outlive the bridge.
    AnsweringBridge(bool yes, std::vector<std::string>* calls) : mYes(yes), mCalls(calls) {}
    void CallStatic(const std::string& c, const std::string& m, const std::vector<NativeArg>& a) override {
        // Just the method name is kept, so the tests can search for a call without knowing its
        // class or arguments.
        mCalls->push_back(m);
    }
    bool CallStaticBool(const std::string& c, const std::string& m, const std::vector<NativeArg>& a) override {
        mCalls->push_back(m);
        return mYes;
    }
    std::string CallStaticString(const std::string&, const std::string& m, const std::vector<NativeArg>&) override {
        mCalls->push_back(m);
        return "";
    }

private:
    bool mYes;
    std::vector<std::string>* mCalls;
};

// The bool parameter is the answer the bridge gives to yes/no questions.
class ShareRankButton : public testing_support::EngineTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameApplication::StartupScene = "";
        // Leaves the standalone implementation so that platform questions reach the bridge set on
        // the next line.
        QelApplicationImp::UseStandalone(false);
        QelNativeBridge::SetCurrent(std::make_unique<AnsweringBridge>(GetParam(), &calls));
    }
    // The engine is torn down while the bridge is still in place, so a native call made during
    // teardown has somewhere to go. The bridge, the implementation and the scene name are static
    // and are put back afterwards.
    void TearDown() override {
        EngineTest::TearDown();
        QelNativeBridge::SetCurrent(nullptr);
        QelApplicationImp::UseStandalone(true);
        GameApplication::StartupScene = "GameScene";
    }
    std::vector<std::string> calls;
};

TEST_P(ShareRankButton, ShownOnlyWithLeaderboardsAndOpensThem) {
    bool supported = GetParam();
    auto* go = engine::SceneObject::Create("btn_rank");
    auto* button = go->AddComponent<engine::Button>();
    go->AddComponent<RankBtn>();
    // The button settles its visibility within the first frame.
    Frames(1);
    EXPECT_EQ(go->activeSelf(), supported);
    if (!supported) return;
    // Drops the calls made while the button decided whether to show, so the search below covers
    // just the press.
    calls.clear();
    button->onClick();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "ShowLeaderboard"), calls.end());
    ASSERT_FALSE(engine::Analytics::Sent().empty());
    const auto& sent = engine::Analytics::Sent().back();
    EXPECT_EQ(sent.name, "setting");
    EXPECT_EQ(engine::ParamsText(*sent.parameters), "type:GameCenter ");
}

// Bool() yields false and true, giving one run with the button hidden and one with it shown.
INSTANTIATE_TEST_SUITE_P(Platforms, ShareRankButton, ::testing::Bool());

}  // namespace
