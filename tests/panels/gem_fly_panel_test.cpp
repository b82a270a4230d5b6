// The reward panel: everything credited when it opens, icons flown to the counters, the gold
// counter counting up during the second second, the panel gone after 20 s.
#include <gtest/gtest.h>

#include <cstdlib>

#include "archive/CurrencyController.h"
#include "archive/GameArchives.h"
#include "archive/LargeNumberController.h"
#include "engine/core/SceneObject.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "framework/ZebTools.h"
#include "framework/ui/PanelManager.h"
#include "lobby/ParkingController.h"
#include "panels/GemFlyPanel.h"
#include "panels/GoldPanel.h"
#include "support/AppInScene.h"
#include "support/CommittedStore.h"
#include "support/EngineTest.h"

namespace {

using engine::SceneObject;

class RewardPanel : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        app.Make();
        GameArchives::CleanStoreOnce();
        CurrencyController::ReloadFromStore();
        CurrencyController::Lis_SilverBalance() = LargeNumberController::MakeGroups();
        canvas = SceneObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }
    void TearDown() override {
        ::unsetenv("GOLDSHOT_PARKING_OPEN");
        CurrencyController::ReloadFromStore();
        EngineTest::TearDown();
    }
    GemFlyPanel* Reward(int gold, float silver, int gems = 0) {
        return PanelManager::Create<GemFlyPanel>(GemFlyPanel::kPrefab, canvas, [=](GemFlyPanel* p) {
            p->GoldCount = gold;
            p->SilverCount = silver;
            p->GemCount = gems;
        });
    }
    // Flying icons of one currency: the clones beside the hidden template.
    int Flying(const char* icon) const {
        int n = 0;
        for (SceneObject* o : SceneObject::FindAllNamed(icon)) n += o->activeInHierarchy();
        return n;
    }
    std::string GoldShown() const {
        return QelUtils::FindComponent<engine::Text>(counter, "lb_goldcount")->text();
    }
    testing_support::AppInScene app;
    SceneObject* canvas = nullptr;
    SceneObject* counter = nullptr;
};

TEST_F(RewardPanel, CreditsEverythingAtOnceAndCountsTheGoldUpAsTheCoinsLand) {
    counter = &GoldPanel::Create(canvas)->gameObject();
    PanelManager::Create<ParkingController>(ParkingController::kPrefab, canvas);
    Frames(1);
    Reward(50, 100000);
    Frames(1);
    EXPECT_EQ(GameArchives::GoldCount(), 50);
    EXPECT_EQ(testing_support::Committed("GA-GoldCount"), "50");
    EXPECT_EQ(CurrencyController::GetTextBalance(0), "100k");
    EXPECT_EQ(Flying("gold"), 20);
    EXPECT_EQ(Flying("silver"), 20);
    EXPECT_EQ(Flying("gem"), 0);
    Frames(50);
    EXPECT_EQ(GoldShown(), "0") << "the counter waits for the coins";
    Frames(30);  // 1.5 s
    const int halfWay = std::stoi(GoldShown());
    EXPECT_GT(halfWay, 5);
    EXPECT_LT(halfWay, 45);
    Frames(60);
    EXPECT_EQ(GoldShown(), "50");
    EXPECT_EQ(Flying("gold"), 0) << "every coin has landed";
    EXPECT_NE(SceneObject::Find("GemFlyPanel"), nullptr);
    Frames(18 * 60);
    EXPECT_EQ(SceneObject::Find("GemFlyPanel"), nullptr) << "gone 20 s after it opened";
}

TEST_F(RewardPanel, IconCountsAndWhereTheyStart) {
    counter = &GoldPanel::Create(canvas)->gameObject();
    PanelManager::Create<ParkingController>(ParkingController::kPrefab, canvas);
    Frames(1);
    struct Case { int gold; float silver; int goldIcons, silverIcons; bool spread; };
    for (const Case& c : {Case{1, 0, 1, 0, false}, Case{0, 2.5f, 0, 3, true}, Case{0, 0, 0, 0, false}}) {
        SCOPED_TRACE(c.gold + c.silver);
        GemFlyPanel* panel = Reward(c.gold, c.silver);
        Frames(1);
        EXPECT_EQ(Flying("gold"), c.goldIcons);
        EXPECT_EQ(Flying("silver"), c.silverIcons);
        for (SceneObject* o : SceneObject::FindAllNamed(c.gold ? "gold" : "silver")) {
            if (o->activeSelf() && !c.spread) {
                EXPECT_EQ(o->transform().localPosition(), engine::Vector3::zero());
            }
        }
        engine::DestroyImmediate(&panel->gameObject());
    }
}

TEST_F(RewardPanel, WithNoCountersNothingFliesAndEverythingIsStillCredited) {
    Reward(7, 30, 5);
    Frames(1);
    EXPECT_EQ(Flying("gold") + Flying("silver") + Flying("gem"), 0);
    using testing_support::Committed;
    EXPECT_EQ(Committed("GA-GoldCount"), "7");
    EXPECT_EQ(Committed("silver"), "30,0,0,0,0,0,0,0,0,0,0,0");
    EXPECT_EQ(Committed("GA-GemCount").value_or("0"), "0") << "no gems while the lobby is the home screen";
}

// With the lobby switch off the silver its opener set is still paid, gems are paid and fly to
// the gem counter, and no silver icon flies (a lobby opened from the home menu is there).
TEST_F(RewardPanel, WithTheLobbyOffTheSilverIsPaidAndOnlyGemsFly) {
    ::setenv("GOLDSHOT_PARKING_OPEN", "0", 1);
    counter = &GoldPanel::Create(canvas)->gameObject();
    GemPanel::Create(canvas);
    PanelManager::Create<ParkingController>(ParkingController::kPrefab, canvas);
    Frames(1);
    Reward(2, 32000, 3);
    Frames(1);
    using testing_support::Committed;
    EXPECT_EQ(Committed("silver"), "0,32,0,0,0,0,0,0,0,0,0,0");
    EXPECT_EQ(Committed("GA-GemCount"), "3");
    EXPECT_EQ(Committed("GA-GoldCount"), "2");
    EXPECT_EQ(Flying("silver"), 0);
    EXPECT_EQ(Flying("gem"), 3);
    EXPECT_EQ(Flying("gold"), 2);
    Reward(0, 0, 0);
    Frames(1);
    EXPECT_EQ(Committed("silver"), "0,32,0,0,0,0,0,0,0,0,0,0") << "no silver set, none paid";
}

// Each icon flies to where its counter is as it leaves, a second after the panel opened (the
// screen that opened it is laid out by then), and does not follow a counter that moves later.
TEST_F(RewardPanel, EachIconFliesToWhereItsCounterIsAsItLeaves) {
    PanelManager::Create<ParkingController>(ParkingController::kPrefab, canvas);
    Frames(1);
    counter = &GoldPanel::Create(canvas)->gameObject();  // after the lobby's: the one the coins fly to
    Frames(1);
    SceneObject* silverIcon = &ParkingController::instance->sp_SilverIcon->gameObject();
    Reward(6, 4);
    Frames(1);
    // Laid out after the panel opened.
    engine::RectTransform::Of(counter)->SetAnchoredPosition({300, 700});
    engine::RectTransform::Of(silverIcon)->SetAnchoredPosition({-250, 650});
    ASSERT_TRUE(RunUntil([&] { return Flying("gold") + Flying("silver") == 0; }, 120));
    EXPECT_TRUE(log.Contains("GemFlyPanel: 6 gold icons landed, the farthest 0 px from the counter"));
    EXPECT_TRUE(log.Contains("GemFlyPanel: 4 silver icons landed, the farthest 0 px from the counter"));

    log.Clear();
    ZebTools::RandomSource().seed(3);
    Reward(3, 0);
    Frames(63);  // just after they left
    engine::RectTransform::Of(counter)->SetAnchoredPosition({100, 100});
    ASSERT_TRUE(RunUntil([&] { return Flying("gold") == 0; }, 120));
    EXPECT_FALSE(log.Contains("3 gold icons landed, the farthest 0 px")) << "the coins are not steered after they left";
    EXPECT_TRUE(log.Contains("3 gold icons landed")) << log.lines().back();
}

}  // namespace
