/*
 * Checks the small interface widgets: number text, slider, safe area, drag, button, animation
 * callbacks, waiting dialog, target marker and canvas scaling. Pure calculations are tested as
 * tables without a scene, while the rest use a fixture that builds a canvas and steps frames. The
 * drag and button tests call the pointer handlers directly, in the order in which a real gesture
 * would send them, and compare the recorded results. Several widgets keep static state, which the
 * tests set up, check or reset.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Screen.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/render/Camera.h"
#include "framework/ui/CanvasScalerAdjust.h"
#include "framework/ui/CustomButton.h"
#include "framework/ui/SafeArea.h"
#include "framework/ui/TrimNumberText.h"
#include "framework/ui/UGUIAnimationEvent.h"
#include "framework/ui/UGUIDrag.h"
#include "framework/ui/UGUIHUD.h"
#include "framework/ui/UGUISlider.h"
#include "framework/ui/UGUITexture.h"
#include "framework/ui/WaittingDialog.h"
#include "support/EngineTest.h"

using namespace engine;

// Gives the derived fixtures a canvas of 720 by 1280. They call this SetUp first, because their
// own objects are parented to that canvas.
class WidgetTest : public testing_support::EngineTest {
protected:
    SceneObject* canvas = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        canvas = SceneObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        RectTransform::Of(canvas)->SetSizeDelta({720, 1280});
    }
    void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
};

// Text is changed if, without outer spaces and thousands commas, it is a plain number of at least
// 1000: " 12345 " becomes 12.3K. Trailing letters, hex, "inf" and negative numbers come back as
// they were.
TEST(WidgetTrimNumberText, ShortensNumbersFromAThousand) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"999", "999"},       {"1000", "1.0K"},       {"2500000", "2.5M"}, {"1500000000", "1.5B"},
                 {"abc", "abc"},       {" 12345 ", "12.3K"},   {"", ""},            {"1000abc", "1000abc"},
                 {"1,000", "1.0K"},    {"0x1000", "0x1000"},   {"inf", "inf"},      {"-5000", "-5000"}};
    for (const auto& c : cases) EXPECT_EQ(TrimNumberText::Trim(c.in), c.out) << c.in;
}

TEST_F(WidgetTest, TrimNumberTextStoresTheShortenedText) {
    auto* label = SceneObject::Create("lbl", canvas)->AddComponent<TrimNumberText>();
    label->SetText("2500000");
    EXPECT_EQ(label->text(), "2.5M");
}

// The width is value / max of the bar, held to the full 400: 12 of 10 still gives 400. A max below
// 1 counts as 1, so 0.5 of 0.5 gives 200, not 400.
TEST(WidgetSlider, FillFollowsValueOverMax) {
    const struct {
        float value, max, width;
    } cases[] = {{2, 1, 400}, {5, 10, 200}, {0.5f, 1, 200}, {0.5f, 0.5f, 200}, {12, 10, 400}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(UGUISlider::FillWidth(c.value, c.max, 400), c.width);
}

// A full bar takes 3 s, so half a bar takes 1.5 s; the checks at 1.4 s and 1.55 s bracket that
// end.
TEST_F(WidgetTest, SliderTweensUpAndDownAtThreeSecondsPerBar) {
    auto* bar = SceneObject::Create("bar", canvas);
    auto* slider = bar->AddComponent<UGUISlider>();
    slider->BackGroud = RectTransform::Of(bar);
    RectTransform::Of(bar)->SetSizeDelta({400, 40});
    slider->FillRect = RectTransform::Of(SceneObject::Create("fill", bar));
    slider->Value = 0.5f;
    int done = 0;
    // The argument is the value to reach, not an amount to add: from 0.5 the slider ends at 1, not
    // 1.5.
    slider->TweenAdd(1, [&] { ++done; });
    Seconds(1.4);
    EXPECT_LT(slider->Value, 1);
    EXPECT_EQ(done, 0);
    Seconds(0.15);
    EXPECT_FLOAT_EQ(slider->Value, 1);
    EXPECT_EQ(done, 1);
    // The fill takes its height from the background as well, since no size was set on it here.
    EXPECT_NEAR(slider->FillRect->size().x, 400, 0.5f);
    EXPECT_NEAR(slider->FillRect->size().y, 40, 0.5f);

    slider->TweenAdd(0.5f);  // down: 1.5 s, never a negative duration
    Seconds(1.4);
    EXPECT_GT(slider->Value, 0.5f);
    EXPECT_LT(slider->Value, 1);
    Seconds(0.15);
    EXPECT_FLOAT_EQ(slider->Value, 0.5f);
}

// A gap of 100 at the top gives an inset of 27, while gaps of 30 and 46 give 0 instead of a
// negative inset that would push the edge above the screen.
TEST(WidgetSafeArea, TopInsetNeverRaisesTheEdge) {
    const struct {
        float screen, safe, inset;
    } cases[] = {{1280, 1280, 0}, {1280, 1180, 27}, {1280, 1250, 0}, {1280, 1234, 0}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(SafeArea::TopInset(c.screen, c.safe), c.inset) << c.safe;
}

TEST_F(WidgetTest, SafeAreaLowersOnlyTheTop) {
    Screen::SetSize(720, 1280);
    // Leaves 1280 - 1180 = 100 units free at the top, the table case that gives 27.
    Screen::SetSafeArea(Rect{0, 0, 720, 1180});
    auto* panel = SceneObject::Create("panel", canvas);
    auto* rt = RectTransform::Of(panel);
    // Stretched over the parent with no size of its own, the panel has offsets of zero, so
    // whatever they show later comes from the component.
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
    panel->AddComponent<SafeArea>();
    Frames(1);
    EXPECT_FLOAT_EQ(rt->offsetMax().y, -27);
    EXPECT_FLOAT_EQ(rt->offsetMin().y, 0);
    // The safe area is static, so it is cleared for the tests that follow.
    Screen::SetSafeArea(Rect{});
}

// Feeds pointer events to the UGUIEvent on the knob and logs what UGUIDrag raises in answer, so
// the order of the entries in `got` can be checked too.
class WidgetDrag : public WidgetTest {
protected:
    SceneObject* knob = nullptr;
    UGUIEvent* ev = nullptr;
    UGUIDrag* drag = nullptr;
    std::vector<std::string> got;
    void SetUp() override {
        WidgetTest::SetUp();
        knob = SceneObject::Create("knob", canvas);
        ev = knob->AddComponent<UGUIEvent>();
        drag = knob->AddComponent<UGUIDrag>();
        Frames(1);
        drag->Event_Click += [this](RectTransform*) { got.push_back("click"); };
        // Logs the horizontal part of the third parameter as a whole number, which keeps the
        // expected strings exact.
        drag->Event_Draging3Param += [this](RectTransform*, Vector2, Vector2 d) {
            got.push_back("drag " + std::to_string(static_cast<int>(d.x)));
        };
        drag->Event_DragEnd += [this](RectTransform*, Vector2) { got.push_back("end"); };
    }
    PointerEventData At(Vector2 p) {
        PointerEventData e;
        e.position = p;
        return e;
    }
};

TEST_F(WidgetDrag, PressAndReleaseInPlaceIsAClick) {
    auto e = At({100, 100});
    ev->OnPointerDown(e);
    ev->OnPointerUp(e);
    ev->OnPointerClick(e);
    // The end event comes with the release, even when nothing was dragged, and therefore precedes
    // the click.
    EXPECT_EQ(got, (std::vector<std::string>{"end", "click"}));
}

TEST_F(WidgetDrag, DragMovesTheRectUnlessLocked) {
    // Locking stops the rect, not the events: both passes log the same drag of 130 - 100 = 30, but
    // the knob moves in the first pass alone.
    for (bool canDrag : {true, false}) {
        got.clear();
        drag->isCanDrag = canDrag;
        auto* rt = RectTransform::Of(knob);
        // The first pass leaves the knob at 30, so it goes back to zero before the second.
        rt->SetAnchoredPosition({0, 0});
        auto a = At({100, 100}), b = At({130, 100});
        ev->OnPointerDown(a);
        ev->OnBeginDrag(a);
        ev->OnDrag(b);
        ev->OnPointerUp(b);
        ev->OnPointerClick(b);  // moved: no click
        EXPECT_EQ(got, (std::vector<std::string>{"drag 30", "end"}));
        EXPECT_FLOAT_EQ(rt->anchoredPosition().x, canDrag ? 30 : 0);
    }
}

TEST_F(WidgetDrag, CanvasIsLookedUpAgainAfterItIsGone) {
    EXPECT_EQ(UGUIDrag::TheCanvas.get(), canvas->GetComponent<Canvas>());
    // The knob is a child of this canvas and goes with it, so the rest of the test uses static
    // members instead of `drag`.
    DestroyImmediate(canvas);
    // The static reference must notice the destruction by itself; FindCanvas can then look for the
    // new canvas instead of returning a dead one.
    EXPECT_FALSE(UGUIDrag::TheCanvas);
    SceneObject* next = SceneObject::Create("Canvas");
    next->AddComponent<Canvas>();
    EXPECT_EQ(UGUIDrag::FindCanvas(), next->GetComponent<Canvas>());
}

class WidgetButton : public WidgetTest {
protected:
    SceneObject* btn = nullptr;
    CustomButton* button = nullptr;
    std::vector<CustomButton::Taptic> taps;
    int clicks = 0;
    void SetUp() override {
        WidgetTest::SetUp();
        btn = SceneObject::Create("btn", canvas);
        button = btn->AddComponent<CustomButton>();
        button->onClick = [this] { ++clicks; };
        // A static hook that captures this fixture. TearDown has to clear it, or a later button
        // would call into a fixture that no longer exists.
        CustomButton::Vibrate = [this](CustomButton::Taptic t) { taps.push_back(t); };
        Frames(1);
    }
    void TearDown() override {
        CustomButton::Vibrate = nullptr;
        WidgetTest::TearDown();
    }
    // The press belongs to the button, while `o` is what lies under the pointer now; comparing the
    // two tells whether the pointer is still inside.
    PointerEventData Over(SceneObject* o) {
        PointerEventData e;
        e.pointerPress = btn;
        e.pointerCurrentRaycast.gameObject = o;
        return e;
    }
};

TEST_F(WidgetButton, PressAndReleaseInsideClicksOnce) {
    auto e = Over(btn);
    button->OnPointerDown(e);
    Seconds(0.2);
    // A held button fades to 0.3 and is back at 1 after the release.
    EXPECT_NEAR(button->mCanvasGroup->alpha, 0.3f, 1e-4);
    button->OnPointerUp(e);
    Seconds(0.2);
    EXPECT_EQ(clicks, 1);
    // The press gives the light tap, the completed click the medium one.
    EXPECT_EQ(taps, (std::vector{CustomButton::Taptic::Light, CustomButton::Taptic::Medium}));
    EXPECT_FLOAT_EQ(button->mCanvasGroup->alpha, 1);
}

// A child under the pointer counts as inside the button, so moving onto the icon presses it again.
TEST_F(WidgetButton, DraggingOffCancelsAndBackInPressesAgain) {
    SceneObject* child = SceneObject::Create("icon", btn);
    SceneObject* other = SceneObject::Create("other", canvas);
    auto down = Over(btn), off = Over(other), in = Over(child);
    button->OnPointerDown(down);
    button->OnDrag(off);
    EXPECT_FALSE(button->mTouched);
    button->OnDrag(in);
    EXPECT_TRUE(button->mTouched);
    button->OnDrag(off);
    button->OnPointerUp(off);
    Seconds(0.2);
    EXPECT_EQ(clicks, 0);
    // Two light taps for the two presses and no medium one, because the release came outside and
    // gave no click.
    EXPECT_EQ(taps, (std::vector{CustomButton::Taptic::Light, CustomButton::Taptic::Light}));
    EXPECT_FLOAT_EQ(button->mCanvasGroup->alpha, 1);
}

// Builds relays that share one controller, so that the tests can show whether an event added
// through one of them leaks into another.
class WidgetAnimationEvent : public WidgetTest {
protected:
    std::shared_ptr<AnimatorController> controller;
    void SetUp() override {
        WidgetTest::SetUp();
        controller = AnimatorController::Parse(nlohmann::json::parse(R"({"defaultState": "Show",
            "states": [{"name": "Show", "clip": "Anim/NotOnDisk"}]})"), "test");
        // The clip named in the state has no file, so one is put in by hand: half a second long
        // and looping, which lets an event at 0.5 s fire once per round.
        controller->states[0].clip =
            AnimationClip::Parse(nlohmann::json::parse(R"({"length": 0.5, "loop": true})"), "Show");
    }
    UGUIAnimationEvent* Make(const std::string& name) {
        SceneObject* o = SceneObject::Create(name, canvas);
        // The Animator and its controller come before the relay, so the relay finds both in place.
        o->AddComponent<Animator>()->SetController(controller);
        return o->AddComponent<UGUIAnimationEvent>();
    }
};

TEST_F(WidgetAnimationEvent, KeysRunTheirLatestCallback) {
    auto* relay = Make("a");
    std::vector<int> got;
    relay->SetCallBackEvent("ClosePanel", [&] { got.push_back(1); });
    relay->SetCallBackEvent("ClosePanel", [&] { got.push_back(2); });
    relay->DoCallBackEvent("ClosePanel");
    // An unknown key is ignored: it neither fails nor runs another key's callback.
    relay->DoCallBackEvent("NotThere");
    EXPECT_EQ(got, std::vector<int>{2});
}

TEST_F(WidgetAnimationEvent, AddedEventsBelongToTheirOwnCopy) {
    auto* a = Make("a");
    auto* b = Make("b");
    int ca = 0, cb = 0;
    a->AddAnimatorEvent("Show", "RotateEnd", [&] { ++ca; }, 0.5f);
    b->AddAnimatorEvent("Show", "RotateEnd", [&] { ++cb; }, 0.5f);
    // One full round of the clip: each counter goes up by one, although both relays use the same
    // state, key and controller.
    Seconds(0.5);
    EXPECT_EQ(ca, 1);
    EXPECT_EQ(cb, 1);
    // Destroying one relay must not take the event away from the other, whose clip goes on
    // looping.
    DestroyImmediate(&a->gameObject());
    Seconds(0.5);
    EXPECT_EQ(cb, 2);  // b keeps its event
    EXPECT_EQ(ca, 1);
}

// Without an Animator there is no clip to carry the event, so the callback is not stored either
// and both maps stay empty.
TEST_F(WidgetAnimationEvent, WithoutAnimatorNothingIsAdded) {
    auto* relay = SceneObject::Create("plain", canvas)->AddComponent<UGUIAnimationEvent>();
    relay->AddAnimatorEvent("Show", "k", [] {}, 1);
    EXPECT_TRUE(relay->Dic_AnimationEvent.empty());
    EXPECT_TRUE(relay->mDic_CallBackEvent.empty());
}

TEST_F(WidgetTest, TextureMissingIsNone) { EXPECT_EQ(UGUITexture::Getexture("no_such_texture"), nullptr); }

// Shows, hides and shows again through static calls; `instance` turns false once the dialog has
// been destroyed.
TEST_F(WidgetTest, WaitingDialogFadesInAndHideDestroysIt) {
    WaittingDialog::Show();
    ASSERT_TRUE(WaittingDialog::instance);
    Seconds(0.4);
    EXPECT_FLOAT_EQ(WaittingDialog::instance->mCanvasGroup->alpha, 1);
    WaittingDialog::Hide();
    Seconds(0.1);
    WaittingDialog::Show();  // during the fade-out: the dialog stays
    // The last Hide in this test is done within 0.5 s, so a dialog still here after the same time
    // proves that Show cancelled the pending destruction.
    Seconds(0.5);
    ASSERT_TRUE(WaittingDialog::instance);
    EXPECT_FLOAT_EQ(WaittingDialog::instance->mCanvasGroup->alpha, 1);
    WaittingDialog::Hide();
    Seconds(0.5);
    EXPECT_FALSE(WaittingDialog::instance);
    // Also finds a dialog that was left in the scene after `instance` was cleared.
    EXPECT_TRUE(SceneObject::FindAllNamed("WaittingDialog").empty());
}

// Puts a marker on the canvas that follows a target seen by the main camera. One child starts
// active and one hidden, which shows whether the widget restores states or simply switches
// everything on.
class WidgetHUD : public WidgetTest {
protected:
    SceneObject* target = nullptr;
    SceneObject* hud = nullptr;
    UGUIHUD* widget = nullptr;
    void SetUp() override {
        WidgetTest::SetUp();
        SceneObject* cam = SceneObject::Create("Main Camera");
        // The tag marks this camera as the main one.
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        target = SceneObject::Create("target");
        hud = SceneObject::Create("hud", canvas);
        // Anchored at the bottom left corner, so a position is measured from there and the middle
        // of the canvas is half its size.
        RectTransform::Of(hud)->SetAnchors({0, 0}, {0, 0});
        SceneObject::Create("icon", hud);
        SceneObject::Create("hidden", hud)->SetActive(false);
        widget = hud->AddComponent<UGUIHUD>();
        widget->Tager = target;
    }
    std::vector<bool> Children() {
        std::vector<bool> out;
        for (auto& c : hud->children()) out.push_back(c->activeSelf());
        return out;
    }
};

TEST_F(WidgetHUD, FollowsTheTargetAndHidesChildrenWhileItIsGoneOrBehind) {
    // Straight ahead of the camera, so the marker belongs in the middle of the canvas.
    target->transform().SetPosition({0, 0, 10});
    Frames(3);
    Vector2 size = RectTransform::Of(canvas)->size();
    EXPECT_NEAR(widget->ObjPos.x, size.x / 2, 0.5f);
    EXPECT_NEAR(widget->ObjPos.y, size.y / 2, 0.5f);
    EXPECT_EQ(Children(), (std::vector<bool>{true, false}));

    // A point behind the camera can still project onto the screen, so the widget has to test the
    // side as well and hide the children.
    target->transform().SetPosition({0, 0, -10});
    Frames(3);
    EXPECT_EQ(Children(), (std::vector<bool>{false, false}));
    target->transform().SetPosition({0, 0, 10});
    Frames(3);
    EXPECT_EQ(Children(), (std::vector<bool>{true, false}));

    // An inactive target counts as gone even though the object still exists.
    target->SetActive(false);
    Frames(3);
    EXPECT_EQ(Children(), (std::vector<bool>{false, false}));
    target->SetActive(true);
    Frames(3);
    EXPECT_EQ(Children(), (std::vector<bool>{true, false}));  // the one hidden by design stays hidden
}

// The design area is 768 by 1280. A screen of 720 by 1280 is narrower in shape, so the width stays
// 768 and the height grows to about 1365; 1536 by 2048 is wider, so the height stays 1280 and the
// width grows to 960.
TEST_F(WidgetTest, CanvasScalerShowsAtLeastTheDesignArea) {
    for (Vector2 screen : {Vector2{720, 1280}, Vector2{1080, 2400}, Vector2{1536, 2048}}) {
        Screen::SetSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
        SceneObject* camObj = SceneObject::Create("uicam");
        auto* cam = camObj->AddComponent<Camera>();
        cam->orthographic = true;
        SceneObject* world = SceneObject::Create("world");
        auto* c = world->AddComponent<Canvas>();
        // Mode and camera are set before the scaler is added, and the size is read without a frame
        // in between, so the scaler does its work as it is added.
        c->renderMode = RenderMode::WorldSpace;
        c->worldCamera = cam;
        world->AddComponent<CanvasScalerAdjust>();
        Vector2 size = RectTransform::Of(world)->sizeDelta();
        EXPECT_GE(size.x, 768 - 1) << screen.x;
        EXPECT_GE(size.y, 1280 - 1) << screen.x;
        // One side must match the design within a unit; otherwise the area would be larger than
        // needed.
        EXPECT_TRUE(std::abs(size.x - 768) <= 1 || std::abs(size.y - 1280) <= 1) << screen.x;
        EXPECT_NEAR(size.x / size.y, screen.x / screen.y, 0.01f);
        // Removes the canvas and its camera so that the next screen size starts without them.
        DestroyImmediate(world);
        DestroyImmediate(camObj);
    }
}
