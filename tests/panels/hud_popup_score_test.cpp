// The combo counter: its digits, flames, burst and gold sparkle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "framework/QelUtils.h"
#include "framework/ui/PanelManager.h"
#include "panels/PopupScorePanel.h"
#include "platform/GameApplication.h"
#include "support/EngineTest.h"

namespace {

using engine::SceneObject;

class HudPopupScoreTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameApplication::StartupScene = "";
        canvas = SceneObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        panel = PanelManager::Create<PopupScorePanel>("UI/Prefabs/PopupScorePanel", canvas);
        // A fatal failure in SetUp makes the test framework skip the test body, which is why the
        // tests use panel without checking it.
        ASSERT_NE(panel, nullptr);
        Frames(1);
    }
    void TearDown() override {
        EngineTest::TearDown();
        // The startup scene is static and outlives the fixture, so it is put back for tests that
        // run later in the same process.
        GameApplication::StartupScene = "GameScene";
    }
    // The digits shown, left to right, read from their sprites.
    std::string Shown() const {
        std::string digits;
        for (const auto& place : panel->Lis_NumData) {
            if (!place.Sp_Num->activeSelf()) continue;
            const std::string& sprite = place.Icon->sprite->name;
            // Cuts the six characters of the prefix, so "combo_7" adds "7". A sprite name shorter
            // than the prefix would make substr throw.
            digits += sprite.substr(std::string("combo_").size());
        }
        return digits;
    }
    // One character per flame, Effect_0 first: "110" means the first two burn and the third does
    // not.
    std::string Flames() const {
        std::string on;
        for (const auto* name : {"Effect_0", "Effect_1", "Effect_2"})
            on += QelUtils::FindGameObjectByName(&panel->gameObject(), name)->activeSelf() ? '1' : '0';
        return on;
    }
    int GoldShown() const {
        int n = 0;
        // An inactive sparkle adds 0, so one resting in the pool is not counted.
        for (SceneObject* fx : SceneObject::FindAllNamed("Shop/gold")) n += fx->activeSelf();
        return n;
    }
    SceneObject* canvas = nullptr;
    PopupScorePanel* panel = nullptr;
};

TEST_F(HudPopupScoreTest, TheWordIsThePictureOfItsLanguage) {
    engine::Image* word = QelUtils::FindComponent<engine::Image>(&panel->gameObject(), "Score");
    ASSERT_NE(word, nullptr);
    ASSERT_NE(word->sprite, nullptr);
    EXPECT_EQ(word->sprite->name, "combo_en");
}

// Each count in turn, as a combo grows: its digits (three at most), the flames lit so far
// (they stay), the jump, and the gold sparkle from 3 on.
TEST_F(HudPopupScoreTest, EachCountShowsItsDigitsFlamesAndSparkle) {
    // The first flame comes at 5, the second between 9 and 10, the third between 12 and 15. 1234
    // keeps its leading digits, 123. The rows share one panel whose flames stay lit, so they must
    // remain in rising order.
    struct Case { int score; const char* digits; const char* flames; bool gold; } cases[] = {
        {1, "1", "000", false}, {2, "2", "000", false}, {3, "3", "000", true}, {5, "5", "100", true},
        {9, "9", "100", true}, {10, "10", "110", true}, {12, "12", "110", true}, {15, "15", "111", true},
        {1234, "123", "111", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        Frames(130);  // the last sparkle is back in the pool
        // Fatal on purpose: a sparkle left from the previous row would falsify the count below.
        ASSERT_EQ(GoldShown(), 0);
        panel->SetScore(c.score);
        EXPECT_EQ(panel->Score, c.score);
        EXPECT_EQ(Shown(), c.digits);
        EXPECT_EQ(Flames(), c.flames);
        EXPECT_EQ(GoldShown(), c.gold ? 1 : 0);
        EXPECT_EQ(panel->sAnimator->currentStateName(), "popupjump");
        EXPECT_TRUE(panel->Effect_Pupou->isPlaying());
    }
}

TEST_F(HudPopupScoreTest, TheSparkleGoesBackToThePoolAfterTwoSeconds) {
    panel->SetScore(3);
    EXPECT_EQ(GoldShown(), 1);
    Frames(110);  // 1.83 s
    EXPECT_EQ(GoldShown(), 1);
    // 110 and 20 frames make 130, about 2.17 s, so the two checks close in on the two seconds from
    // both sides.
    Frames(20);
    EXPECT_EQ(GoldShown(), 0);
}

}  // namespace
