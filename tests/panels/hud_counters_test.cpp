/*
 * Checks the gold and gem counters on a bare canvas, without a menu around them. Tests write
 * amounts to the store through GameArchives, run frames so the counters can pick them up, and read
 * the labels back. Nothing pushes a new amount to a counter, so a label read before those frames
 * may still show the old one. The gold counter also registers itself in GoldPanel::Instance, which
 * has to follow its lifetime.
 */
#include <gtest/gtest.h>

#include "archive/GameArchives.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "panels/GoldPanel.h"
#include "support/EngineTest.h"

namespace {

using engine::SceneObject;

class HudCountersTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        canvas = SceneObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }
    // Searches below the given counter; the named child must exist, as the result is not checked
    // for null.
    static std::string Label(engine::Component* counter, const char* name) {
        return QelUtils::FindComponent<engine::Text>(&counter->gameObject(), name)->text();
    }
    SceneObject* canvas = nullptr;
};

TEST_F(HudCountersTest, CountsShowWithinATenthOfASecond) {
    GoldPanel* gold = GoldPanel::Create(canvas);
    GemPanel* gem = GemPanel::Create(canvas);
    ASSERT_NE(gold, nullptr);
    ASSERT_NE(gem, nullptr);
    ASSERT_TRUE(gold->image);
    struct Case { int gold, gems; const char* goldText; const char* gemText; };
    // Gold is shortened from the thousands, 1500 becoming 1.5k, while gems stay written out as
    // 1500.
    const Case cases[] = {{0, 0, "0", "0"}, {999, 7, "999", "7"}, {1500, 1500, "1.5k", "1500"}};
    for (const Case& c : cases) {
        GameArchives::SetGoldCount(c.gold);
        GameArchives::SetGemCount(c.gems);
        // Six frames of 1/60 s are exactly the tenth of a second allowed.
        Frames(6, 1.0 / 60.0);
        EXPECT_EQ(Label(gold, "lb_goldcount"), c.goldText);
        EXPECT_EQ(Label(gem, "lb_gemcount"), c.gemText);
    }
}

TEST_F(HudCountersTest, LatestCounterIsTheLandingPoint) {
    SceneObject* campaign = QelUtils::CreateGameObject("campaign", canvas);
    SceneObject* home = QelUtils::CreateGameObject("home", canvas);
    GoldPanel* first = GoldPanel::Create(campaign);
    EXPECT_EQ(GoldPanel::Instance.get(), first);
    // Destroy is not immediate, so frames must pass before Instance reads as empty.
    engine::Destroy(campaign);
    Frames(2);
    EXPECT_FALSE(GoldPanel::Instance);
    GoldPanel* second = GoldPanel::Create(home);
    EXPECT_EQ(GoldPanel::Instance.get(), second);
}

TEST_F(HudCountersTest, ButtonDoesNothingAndCanBeHidden) {
    GameArchives::SetGoldCount(40);
    GoldPanel* gold = GoldPanel::Create(canvas);
    Frames(1);
    auto* button = QelUtils::FindComponent<engine::Button>(&gold->gameObject(), "btn_gold");
    button->onClick();
    EXPECT_EQ(GameArchives::GoldCount(), 40);
    gold->SetInteractable(false);
    EXPECT_FALSE(button->gameObject().activeSelf());
}

}  // namespace
