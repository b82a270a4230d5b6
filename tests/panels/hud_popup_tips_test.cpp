/*
 * Checks the short notices shown over the game: toasts, raised with one text, and banners, raised
 * with two strings. Both go through the static PopupTipsPanel::PopupTips, so the fixture builds
 * the two holders, one for each kind, before any notice is raised. Static handles lead to the
 * toast and the banner on show, and tests read the animator state through them to tell waiting
 * from closing. A new toast takes over the one on show, while banners wait their turn in a list.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "panels/PopupTipsPanel.h"
#include "support/EngineTest.h"

namespace {

using engine::SceneObject;

class HudPopupTipsTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneObject* canvas = SceneObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        tips = QelUtils::CreateGameObject("TipsParent", canvas);
        top = QelUtils::CreateGameObject("TopParent", canvas);
    }
    // Runs whole tenths of a second of game time.
    void Seconds(double s) { Frames(static_cast<int>(s * 10 + 0.5), 0.1); }
    // Reads the holder's first child, so a notice must be on show when this is called.
    static std::string TextOf(SceneObject* parent) {
        return QelUtils::FindComponent<engine::Text>(parent->GetChild(0), "Text")->text();
    }
    // "NoState" is the state while a notice waits, "popuptips" the one in which it closes.
    static std::string State(PopupTipsPanel* p) { return p->mAnimator->currentStateName(); }
    SceneObject* tips = nullptr;
    SceneObject* top = nullptr;
};

TEST_F(HudPopupTipsTest, SecondToastReplacesTheTextAndRestartsTheWait) {
    PopupTipsPanel::PopupTips("one");
    Seconds(1);
    PopupTipsPanel::PopupTips("two");
    ASSERT_EQ(tips->childCount(), 1);
    EXPECT_EQ(TextOf(tips), "two");
    // Now 2.9 s after "one" but 1.9 s after "two". Had the second call not restarted the 2 s wait,
    // the toast would already be closing.
    Seconds(1.9);
    EXPECT_EQ(State(PopupTipsPanel::mPopupTipsPanel.get()), "NoState");
    Seconds(0.2);
    EXPECT_EQ(State(PopupTipsPanel::mPopupTipsPanel.get()), "popuptips");
    // Long enough for the closing clip to end, after which the handle must read as empty and the
    // holder have no child.
    Seconds(1);
    EXPECT_FALSE(PopupTipsPanel::mPopupTipsPanel);
    EXPECT_EQ(tips->childCount(), 0);
}

// The toast leaves in view what the finger has just pressed: a press on the lower half puts it
// below the top edge, one on the upper half above the bottom edge; each new toast looks again.
TEST_F(HudPopupTipsTest, TheToastTakesTheHalfAwayFromThePress) {
    const float h = static_cast<float>(engine::Screen::height());
    struct Case { float pressY; float anchorY, y; };
    // Anchor 1 is the top edge, where a negative offset hangs the box below it; anchor 0 is the
    // bottom edge. The presses at 0.45 and 0.55 of the height hold the switch close to the middle.
    const Case cases[] = {{h * 0.1f, 1, -PopupTipsPanel::kHighToastY}, {h * 0.45f, 1, -PopupTipsPanel::kHighToastY},
                          {h * 0.55f, 0, PopupTipsPanel::kLowToastY}, {h * 0.9f, 0, PopupTipsPanel::kLowToastY}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressY);
        engine::Input::InjectPointer(0, engine::PointerAction::Down, {100, c.pressY});
        engine::Input::InjectPointer(0, engine::PointerAction::Up, {100, c.pressY});
        Frames(2);
        PopupTipsPanel::PopupTips("too little gold");
        auto* box = QelUtils::FindComponent<engine::RectTransform>(&PopupTipsPanel::mPopupTipsPanel->gameObject(), "box");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->anchorMin().y, c.anchorY);
        EXPECT_EQ(box->anchorMax().y, c.anchorY);
        EXPECT_EQ(box->anchoredPosition().y, c.y);
        EXPECT_EQ(TextOf(tips), "too little gold");
    }
}

TEST_F(HudPopupTipsTest, ToastWhileClosingComesBackWithAFreshWait) {
    PopupTipsPanel::PopupTips("one");
    Seconds(2.2);
    // Kept to prove later that the same panel came back: at 2.2 s it is past its wait and closing.
    PopupTipsPanel* toast = PopupTipsPanel::mPopupTipsPanel.get();
    ASSERT_EQ(State(toast), "popuptips");
    PopupTipsPanel::PopupTips("two");
    // The first closing would have ended within this time, and 1.5 s is still inside a fresh 2 s
    // wait.
    Seconds(1.5);
    EXPECT_EQ(PopupTipsPanel::mPopupTipsPanel.get(), toast);
    EXPECT_EQ(State(toast), "NoState");
    EXPECT_EQ(TextOf(tips), "two");
}

TEST_F(HudPopupTipsTest, BulletTimeStretchesTheToast) {
    engine::Time::SetTimeScale(0.5f);
    PopupTipsPanel::PopupTips("slow");
    Seconds(3.5);  // 1.75 s of game time
    EXPECT_EQ(State(PopupTipsPanel::mPopupTipsPanel.get()), "NoState");
    // The time scale belongs to the engine, not to the toast, so it is set back for whatever runs
    // next.
    engine::Time::SetTimeScale(1.0f);
}

TEST_F(HudPopupTipsTest, BannersQueueAndShowOneAfterAnother) {
    PopupTipsPanel::PopupTips("a", "first");
    PopupTipsPanel::PopupTips("b", "second");
    PopupTipsPanel::PopupTips("c", "third");
    PopupTipsPanel::PopupTips("toast beside them");
    // Three banner calls made one child: the second and third wait in the list. The toast has its
    // own holder and does not join that queue.
    ASSERT_EQ(top->childCount(), 1);
    EXPECT_EQ(tips->childCount(), 1);
    const char* shown[] = {"first", "second", "third"};
    for (const char* text : shown) {
        EXPECT_EQ(TextOf(top), text);
        Seconds(2.5);
    }
    // The loop has used 3 x 2.5 = 7.5 s, one turn per banner; the extra tenth lets the last one
    // go.
    Seconds(0.1);
    EXPECT_FALSE(PopupTipsPanel::mPopupTopIconPanel);
    EXPECT_EQ(top->childCount(), 0);
    PopupTipsPanel::PopupTips("d", "fourth");
    ASSERT_EQ(top->childCount(), 1);
    EXPECT_EQ(TextOf(top), "fourth");
    // A list of one shows that the entries already shown did not come back with the new banner.
    EXPECT_EQ(PopupTipsPanel::mPopupTopIconPanel->lis_IconTipsData.size(), 1u);
}

// Notices lie over the other panels, so a graphic of theirs that took rays would swallow presses
// meant for what is underneath.
TEST_F(HudPopupTipsTest, NoticesTakeNoTouches) {
    PopupTipsPanel::PopupTips("a", "banner");
    PopupTipsPanel::PopupTips("toast");
    for (SceneObject* parent : {tips, top})
        for (auto* g : parent->GetChild(0)->GetComponentsInChildren<engine::Graphic>(true))
            EXPECT_FALSE(g->raycastTarget) << g->gameObject().name;
}

}  // namespace

namespace {

// Later siblings are drawn on top, and this panel is created after both holders. Raising a notice
// must therefore move its own holder past the panel, which is checked for each holder in turn.
TEST_F(HudPopupTipsTest, NoticesShowOverPanelsOpenedAfterTheirHolders) {
    SceneObject* panel = QelUtils::CreateGameObject("FullScreenPanel", tips->parent());
    PopupTipsPanel::PopupTips("toast");
    EXPECT_GT(tips->transform().GetSiblingIndex(), panel->transform().GetSiblingIndex());
    PopupTipsPanel::PopupTips("Btn_gift", "banner");
    EXPECT_GT(top->transform().GetSiblingIndex(), panel->transform().GetSiblingIndex());
}

}  // namespace
