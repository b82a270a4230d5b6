/*
 * Drives the UI event system with injected touches and direct raycasts, then compares which
 * objects were told what, and in which order. Small recording components write "object:event"
 * strings through a shared pointer into the vector of the running fixture, so the pointer must be
 * set before frames run and cleared when the test ends. The parameterised test replays touch steps
 * over two overlapping images; the others build their own scene for hit order, cameras, colliders,
 * hover, multi-touch and the button, toggle and slider controls. Injected input is followed by
 * frames before anything is checked, whereas raycasts are checked without one.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "tests/engine/ui_support.h"

using namespace engine;
using namespace ui_test;

namespace {
// Points into the running fixture from SetUp to TearDown and is null otherwise. The recorders are
// created by AddComponent without arguments, so they reach the log through this instead of a
// constructor parameter.
std::vector<std::string>* gEvents = nullptr;

void Note(const Component& c, const char* what) {
    std::string e = c.gameObject().name + ":" + what;
    // Only an entry equal to the one just before it is dropped: "A:drag", "A:drag" becomes one,
    // while "A:drag", "A:up", "A:drag" would keep all three. A handler wrongly called twice in a
    // row therefore does not show up in these logs either.
    if (gEvents && (gEvents->empty() || gEvents->back() != e)) gEvents->push_back(e);  // repeated drags once
}

// Has no drag interfaces on purpose: an object with this recorder can be pressed, clicked and
// dropped on, but a finger moving away from it starts no drag.
class Recorder : public Component, public IPointerDownHandler, public IPointerUpHandler,
                 public IPointerClickHandler, public IDropHandler {
public:
    void OnPointerDown(PointerEventData&) override { Note(*this, "down"); }
    void OnPointerUp(PointerEventData&) override { Note(*this, "up"); }
    void OnPointerClick(PointerEventData&) override { Note(*this, "click"); }
    void OnDrop(PointerEventData&) override { Note(*this, "drop"); }
};

// Adds the drag interfaces on top of the press, click and drop ones, so a log shows how both kinds
// interleave, such as "A:up" coming before "A:end".
class DragRecorder : public Recorder, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    void OnBeginDrag(PointerEventData&) override { Note(*this, "begin"); }
    void OnDrag(PointerEventData&) override { Note(*this, "drag"); }
    void OnEndDrag(PointerEventData&) override { Note(*this, "end"); }
};

class HoverRecorder : public Component, public IPointerEnterHandler, public IPointerExitHandler {
public:
    void OnPointerEnter(PointerEventData&) override { Note(*this, "enter"); }
    void OnPointerExit(PointerEventData&) override { Note(*this, "exit"); }
};

// A (left) and B (right, drawn on top) overlap between x 350 and 400.
constexpr Vector2 kOnlyA{250, 300}, kBoth{375, 300}, kOnlyB{500, 300}, kNowhere{20, 20};

struct Step {
    PointerAction action;
    Vector2 at;
};

// One row of the table below. The rows are filled by position, so a new field in the middle shifts
// the values after it, and two swapped bools still compile.
struct PointerCase {
    const char* name;
    bool aDrags = false;
    // When false, B is still drawn over A but a touch on the overlap goes to A.
    bool bRaycastTarget = true;
    // Has the same effect as the flag above, but is set on the group over B instead of on B
    // itself.
    bool bGroupBlocks = true;
    // Moves the recorder from B to its parent. B is still what the touch hits, so the event has to
    // climb to reach a handler.
    bool handlerOnParentOfB = false;
    std::vector<Step> steps;
    std::vector<std::string> expected;
};

// googletest finds this through the argument's namespace and prints the case name when a test
// fails, instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const PointerCase& c) { return os << c.name; }

}  // namespace

class UiPointerEvents : public testing_support::EngineTest, public testing::WithParamInterface<PointerCase> {
protected:
    std::vector<std::string> events;
    void SetUp() override {
        EngineTest::SetUp();
        gEvents = &events;
    }
    void TearDown() override {
        // Cleared before the base tears down, so nothing that happens there is logged, and the
        // pointer does not outlive the vector it points to.
        gEvents = nullptr;
        EngineTest::TearDown();
    }
};

// Builds the same scene for each case: A spans x 200 to 400 directly under the canvas, and B spans
// x 350 to 550 inside a group that comes later and so lies on top.
TEST_P(UiPointerEvents, DeliversToTheRightObjects) {
    const PointerCase& c = GetParam();
    Canvas* canvas = MakeCanvas();
    Image* a = MakeImage(&canvas->gameObject(), "A", {300, 300}, {200, 200});
    SceneObject* groupObj = &MakeRect(&canvas->gameObject(), "Group", {0, 0}, {0, 0})->gameObject();
    auto* group = groupObj->AddComponent<CanvasGroup>();
    group->blocksRaycasts = c.bGroupBlocks;
    // With anchors at opposite corners and zero offset and size, the group's lower left corner is
    // the canvas's. B's position of 450, 300 is therefore also its place on the screen, as for A.
    RectTransform::Of(*groupObj)->SetAnchors({0, 0}, {1, 1});  // fills the canvas
    RectTransform::Of(*groupObj)->SetAnchoredPosition({0, 0});
    RectTransform::Of(*groupObj)->SetSizeDelta({0, 0});
    Image* b = MakeImage(groupObj, "B", {450, 300}, {200, 200});
    b->raycastTarget = c.bRaycastTarget;
    if (c.aDrags) a->gameObject().AddComponent<DragRecorder>();
    else a->gameObject().AddComponent<Recorder>();
    if (c.handlerOnParentOfB) groupObj->AddComponent<Recorder>();
    else b->gameObject().AddComponent<Recorder>();

    for (const Step& s : c.steps) {
        // One frame per step keeps a down, a move and an up apart, so the event system sees the
        // finger at each place in turn.
        Input::InjectPointer(0, s.action, s.at);
        Frames(1);
    }
    EXPECT_EQ(events, c.expected);
}

// A move of 5 stays a tap and one of 30 starts a drag, so the threshold lies between the two. The
// release goes to the pressed object wherever the finger is, but a click needs the finger back
// over it, which is why a drag that returns to A still clicks. A drop goes to the object under the
// finger, after the up and before the end of the drag. Case names become part of the test names,
// so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Sequences, UiPointerEvents,
    testing::Values(
        PointerCase{"TapOnA", false, true, true, false, {{PointerAction::Down, kOnlyA}, {PointerAction::Up, kOnlyA}},
                    {"A:down", "A:up", "A:click"}},
        PointerCase{"TapWhereBCoversA", false, true, true, false, {{PointerAction::Down, kBoth}, {PointerAction::Up, kBoth}},
                    {"B:down", "B:up", "B:click"}},
        PointerCase{"BIsNoRaycastTarget", false, false, true, false,
                    {{PointerAction::Down, kBoth}, {PointerAction::Up, kBoth}}, {"A:down", "A:up", "A:click"}},
        PointerCase{"GroupAboveBBlocksNoRaycasts", false, true, false, false,
                    {{PointerAction::Down, kBoth}, {PointerAction::Up, kBoth}}, {"A:down", "A:up", "A:click"}},
        PointerCase{"ParentOfBHandlesIt", false, true, true, true,
                    {{PointerAction::Down, kOnlyB}, {PointerAction::Up, kOnlyB}}, {"Group:down", "Group:up", "Group:click"}},
        PointerCase{"ReleaseOutsideThePressedObject", false, true, true, false,
                    {{PointerAction::Down, kOnlyA}, {PointerAction::Move, kOnlyB}, {PointerAction::Up, kOnlyB}},
                    {"A:down", "A:up"}},
        PointerCase{"SmallMoveStaysATap", true, true, true, false,
                    {{PointerAction::Down, kOnlyA}, {PointerAction::Move, kOnlyA + Vector2{5, 0}}, {PointerAction::Up, kOnlyA + Vector2{5, 0}}},
                    {"A:down", "A:up", "A:click"}},
        PointerCase{"DragPastThresholdAndBack", true, true, true, false,
                    {{PointerAction::Down, kOnlyA}, {PointerAction::Move, kOnlyA + Vector2{0, 30}}, {PointerAction::Move, kOnlyA}, {PointerAction::Up, kOnlyA}},
                    {"A:down", "A:begin", "A:drag", "A:up", "A:click", "A:end"}},
        PointerCase{"DragOntoAnotherObjectDrops", true, true, true, false,
                    {{PointerAction::Down, kOnlyA}, {PointerAction::Move, kOnlyB}, {PointerAction::Up, kOnlyB}},
                    {"A:down", "A:begin", "A:drag", "A:up", "B:drop", "A:end"}},
        PointerCase{"PressOnNothing", false, true, true, false, {{PointerAction::Down, kNowhere}, {PointerAction::Up, kOnlyA}}, {}}),
    [](const testing::TestParamInfo<PointerCase>& i) { return std::string(i.param.name); });

class UiEventSystem : public testing_support::EngineTest {
protected:
    std::vector<std::string> events;
    void SetUp() override {
        EngineTest::SetUp();
        gEvents = &events;
    }
    void TearDown() override {
        gEvents = nullptr;
        EngineTest::TearDown();
    }
};

// Canvas order decides first, so both images of the front canvas come before "Low". Within a
// canvas the later sibling wins, which puts "High2" ahead of "High1". "Elsewhere" spans only 75 to
// 125 and is not hit.
TEST_F(UiEventSystem, HitListIsTopMostFirstAcrossCanvases) {
    Canvas* back = MakeCanvas("Back");
    Canvas* front = MakeCanvas("Front");
    front->sortingOrder = 5;
    MakeImage(&back->gameObject(), "Low", {400, 300}, {100, 100});
    MakeImage(&front->gameObject(), "High1", {400, 300}, {100, 100});
    MakeImage(&front->gameObject(), "High2", {400, 300}, {50, 50});
    MakeImage(&front->gameObject(), "Elsewhere", {100, 100}, {50, 50});
    auto hits = EventSystem::current().RaycastAll(Vector2{400, 300});
    std::vector<std::string> names;
    for (auto& h : hits) names.push_back(h.gameObject->name);
    EXPECT_EQ(names, (std::vector<std::string>{"High2", "High1", "Low"}));
}

// The crate has no collider, so its hit can come only from the function installed here. The camera
// needs its PhysicsRaycaster for that function to be asked at all.
TEST_F(UiEventSystem, SceneRaycasterAddsThreeDHitsAfterTheUi) {
    Canvas* canvas = MakeCanvas();
    MakeImage(&canvas->gameObject(), "Button", {400, 300}, {100, 100});
    SceneObject* camObj = SceneObject::Create("Cam");
    camObj->AddComponent<Camera>();
    camObj->AddComponent<PhysicsRaycaster>();
    SceneObject* crate = SceneObject::Create("Crate");
    float seenMax = 0;
    EventSystem::SetSceneRaycaster([&](const Ray&, float maxDistance, uint32_t, std::vector<SceneHit>& hits) {
        seenMax = maxDistance;
        hits.push_back({crate, 7.0f, {0, 0, 7}, {0, 0, -1}});
    });
    auto hits = EventSystem::current().RaycastAll(Vector2{400, 300});
    // The function captures locals by reference and outlives the test unless it is removed. That
    // must happen before the ASSERT below, which leaves the test at once when it fails.
    EventSystem::SetSceneRaycaster(nullptr);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject->name, "Button");
    EXPECT_EQ(hits[1].gameObject.get(), crate);
    EXPECT_FLOAT_EQ(hits[1].distance, 7.0f);
    EXPECT_GT(seenMax, 0);
}

TEST_F(UiEventSystem, CameraCanvasIsHitThroughItsCamera) {
    Screen::SetSize(800, 600);
    SceneObject* camObj = SceneObject::Create("UICam");
    auto* cam = camObj->AddComponent<Camera>();
    SceneObject* root = SceneObject::Create("Canvas");
    auto* canvas = root->AddComponent<Canvas>();
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = cam;
    canvas->planeDistance = 10;
    // No frame runs in this test, so the canvas is refreshed by hand once its mode, camera and
    // distance are set.
    canvas->Refresh();
    auto* rt = RectTransform::Of(SceneObject::Create("Card", root));
    rt->SetSizeDelta({100, 100});  // centred on the canvas, so on the screen
    rt->gameObject().AddComponent<Image>();
    // The card covers x 350 to 450 around the screen centre of 400. So 440 hits it, 40 right of
    // its middle, and 520 further down misses.
    auto hits = EventSystem::current().RaycastAll(Vector2{440, 300});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].distance, 10, 0.1f);
    EXPECT_EQ(hits[0].camera.get(), cam);
    Vector2 local;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, {440, 300}, cam, local));
    EXPECT_NEAR(local.x, 40, 0.01f);  // canvas units are screen pixels at scale 1
    EXPECT_NEAR(local.y, 0, 0.01f);
    // The way back: the local point 40, 0 goes to world space and through the camera, and must
    // land on the pixel the test began with.
    Vector2 back = RectTransformUtility::WorldToScreenPoint(cam, rt->transform().TransformPoint({40, 0, 0}));
    EXPECT_NEAR(back.x, 440, 0.01f);
    EXPECT_TRUE(EventSystem::current().RaycastAll(Vector2{520, 300}).empty());
}

// Without a replacement function installed, the raycaster finds the collider itself. The ray
// through the screen centre meets the crate straight ahead, and the one through the corner passes
// it by.
TEST_F(UiEventSystem, PhysicsRaycasterHitsCollidersByDefault) {
    Screen::SetSize(800, 600);
    SceneObject* camObj = SceneObject::Create("Cam");
    camObj->AddComponent<Camera>();
    SceneObject* crate = SceneObject::Create("Crate");
    crate->transform().SetPosition({0, 0, 5});
    crate->AddComponent<BoxCollider>();
    EXPECT_TRUE(EventSystem::current().RaycastAll(Vector2{400, 300}).empty()) << "no raycaster on the camera";
    camObj->AddComponent<PhysicsRaycaster>();
    auto hits = EventSystem::current().RaycastAll(Vector2{400, 300});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].gameObject.get(), crate);
    // The crate's centre is 5 away; the missing 0.8 is the box's half depth plus the distance to
    // the near plane.
    EXPECT_NEAR(hits[0].distance, 4.2f, 1e-3);  // from the near plane to the box's face
    EXPECT_TRUE(EventSystem::current().RaycastAll(Vector2{20, 20}).empty());
}

// Entering reports the child before its parent. At 350, 350 the finger has left Inner, which spans
// 230 to 270, but is still on A, so only Inner exits. A exits when the finger lifts, since a touch
// hovers nowhere afterwards.
TEST_F(UiEventSystem, EnterAndExitFollowTheFingerAndItsParents) {
    Canvas* canvas = MakeCanvas();
    Image* a = MakeImage(&canvas->gameObject(), "A", {300, 300}, {200, 200});
    Image* inner = MakeImage(&a->gameObject(), "Inner", {50, 50}, {40, 40});  // at 250, 250 on screen
    a->gameObject().AddComponent<HoverRecorder>();
    inner->gameObject().AddComponent<HoverRecorder>();
    Input::InjectPointer(0, PointerAction::Down, {250, 250});
    Frames(1);
    Input::InjectPointer(0, PointerAction::Move, {350, 350});
    Frames(1);
    Input::InjectPointer(0, PointerAction::Up, {350, 350});
    Frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"Inner:enter", "A:enter", "Inner:exit", "A:exit"}));
}

TEST_F(UiEventSystem, MultiTouchOffIgnoresTheSecondFinger) {
    Canvas* canvas = MakeCanvas();
    MakeImage(&canvas->gameObject(), "A", {300, 300}, {200, 200})->gameObject().AddComponent<Recorder>();
    MakeImage(&canvas->gameObject(), "B", {600, 300}, {100, 100})->gameObject().AddComponent<Recorder>();
    Input::SetMultiTouchEnabled(false);
    Input::InjectPointer(0, PointerAction::Down, {300, 300});
    Input::InjectPointer(1, PointerAction::Down, {600, 300});
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 1);
    // The second finger now counts as a touch, but its press began while multi-touch was off, so B
    // is not sent a late down. Switching it back on also keeps the setting from leaking into other
    // tests.
    Input::SetMultiTouchEnabled(true);
    Frames(1);
    EXPECT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(events, (std::vector<std::string>{"A:down"}));
}

TEST_F(UiEventSystem, ButtonClicksOnlyWhenInteractable) {
    Canvas* canvas = MakeCanvas();
    Image* img = MakeImage(&canvas->gameObject(), "Btn", {400, 300}, {100, 50});
    auto* button = img->gameObject().AddComponent<Button>();
    int clicks = 0;
    button->onClick += [&] { ++clicks; };
    // Sends down and up back to back and runs two frames, so both have been handled before the
    // tint and the click count are read.
    auto tap = [&] {
        Input::InjectPointer(0, PointerAction::Down, {400, 300});
        Input::InjectPointer(0, PointerAction::Up, {400, 300});
        Frames(2);
    };
    Input::InjectPointer(0, PointerAction::Down, {400, 300});
    Frames(1);
    EXPECT_EQ(img->tint, button->colors.pressedColor);
    Input::InjectPointer(0, PointerAction::Up, {400, 300});
    Frames(1);
    EXPECT_EQ(clicks, 1);
    button->SetInteractable(false);
    tap();
    EXPECT_EQ(img->tint, button->colors.disabledColor);
    button->SetInteractable(true);
    // The button itself is interactable again; a group on its own object is enough to block it.
    // The count staying at 1 covers this tap and the one before it.
    img->gameObject().AddComponent<CanvasGroup>()->interactable = false;
    tap();
    EXPECT_EQ(clicks, 1);
}

// A button finds the groups above it once and again only when what is above it changes: groups
// added, switched off, ignoring their parents, removed, and the button moved out and back.
TEST_F(UiEventSystem, AButtonFollowsTheCanvasGroupsAboveItAsTheyChange) {
    Canvas* canvas = MakeCanvas();
    SceneObject* panel = &MakeRect(&canvas->gameObject(), "Panel", {400, 300}, {400, 300})->gameObject();
    Image* img = MakeImage(panel, "Btn", {200, 150}, {100, 50});
    auto* button = img->gameObject().AddComponent<Button>();
    // Runs a frame before it looks, so each check below sees the tint after the latest change has
    // had one frame to arrive.
    auto disabled = [&] {
        Frames(1);
        return img->tint == button->colors.disabledColor;
    };
    EXPECT_FALSE(disabled());
    CanvasGroup* outer = panel->AddComponent<CanvasGroup>();
    outer->interactable = false;
    EXPECT_TRUE(disabled()) << "a group added above it";
    outer->SetEnabled(false);
    EXPECT_FALSE(disabled()) << "a group switched off";
    outer->SetEnabled(true);
    // From here on the outer group stays enabled and not interactable; what changes is whether the
    // button is reached by it.
    CanvasGroup* own = img->gameObject().AddComponent<CanvasGroup>();
    own->ignoreParentGroups = true;
    EXPECT_FALSE(disabled()) << "its own group ignores the ones above";
    own->ignoreParentGroups = false;
    EXPECT_TRUE(disabled());
    // Removed so that the moves below depend on the outer group alone.
    DestroyImmediate(own);
    img->gameObject().SetParent(&canvas->gameObject());
    EXPECT_FALSE(disabled()) << "moved out from under the group";
    img->gameObject().SetParent(panel);
    EXPECT_TRUE(disabled()) << "and back";
    DestroyImmediate(outer);
    EXPECT_FALSE(disabled()) << "the group removed";
}

TEST_F(UiEventSystem, ToggleGroupKeepsOneOn) {
    Canvas* canvas = MakeCanvas();
    auto* g = canvas->gameObject().AddComponent<ToggleGroup>();
    std::vector<Toggle*> t;
    for (int i = 0; i < 3; ++i) {
        // The toggles are centred at x 100, 250 and 400, each 100 wide, so the tap at 250 lands on
        // the second one only.
        t.push_back(MakeImage(&canvas->gameObject(), "T", {100.0f + 150 * i, 300}, {100, 100})->gameObject().AddComponent<Toggle>());
        t.back()->SetGroup(g);
    }
    t[0]->SetIsOn(true);
    int changes = 0;
    // Counts only changes to on, so the one expected call is the tap. The refused switch-off at
    // the end would not be counted here; isOn checks it.
    t[1]->onValueChanged += [&](bool on) { changes += on ? 1 : 0; };
    Input::InjectPointer(0, PointerAction::Down, {250, 300});
    Input::InjectPointer(0, PointerAction::Up, {250, 300});
    Frames(2);
    EXPECT_FALSE(t[0]->isOn());
    EXPECT_TRUE(t[1]->isOn());
    EXPECT_EQ(changes, 1);
    t[1]->SetIsOn(false);  // the last one on stays on
    EXPECT_TRUE(t[1]->isOn());
}

TEST_F(UiEventSystem, SliderFollowsTheFingerAlongItsArea) {
    Canvas* canvas = MakeCanvas();
    Image* bg = MakeImage(&canvas->gameObject(), "Slider", {400, 300}, {200, 20});
    auto* fill = RectTransform::Of(SceneObject::Create("Fill", &bg->gameObject()));
    // With no size of its own the fill spans just its anchors, which the slider moves to show the
    // value.
    fill->SetSizeDelta({0, 0});
    auto* s = bg->gameObject().AddComponent<Slider>();
    s->fillRect = fill;
    s->minValue = 0;
    s->maxValue = 10;
    s->wholeNumbers = true;
    float last = -1;
    s->onValueChanged += [&](float v) { last = v; };
    // The area runs from x 300 to 500, so 360 is 60 / 200 = 0.3 of the way, and 0.3 of the range 0
    // to 10 is 3. The press alone sets it, without a drag.
    Input::InjectPointer(0, PointerAction::Down, {360, 300});  // 30% along
    Frames(1);
    EXPECT_FLOAT_EQ(s->value(), 3);
    // 600 lies beyond the end at 500, so the value stops at the maximum of 10 and the fill's right
    // anchor at 1.
    Input::InjectPointer(0, PointerAction::Move, {600, 300});  // past the end
    Frames(1);
    EXPECT_FLOAT_EQ(s->value(), 10);
    EXPECT_FLOAT_EQ(last, 10);
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 1);
}
