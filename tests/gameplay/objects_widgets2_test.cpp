// Star ratings, the star bar, the scrolling raw image, the self-destruct timer and the drag stub.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/render/Texture.h"
#include "framework/ui/UGUIEvent.h"
#include "gameplay/objects/Destroy.h"
#include "gameplay/objects/EasyTouch.h"
#include "gameplay/objects/RawImageMove.h"
#include "gameplay/objects/StarControl.h"
#include "gameplay/objects/StarSliderControl.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// A controller with the states the star widgets play; "idle" marks "nothing played".
std::shared_ptr<AnimatorController> StarController() {
    // The JSON lists no transitions, so changing the "star" parameter alone leaves the state where
    // it is. When a test sees a state other than "idle", something called Play.
    return AnimatorController::Parse(nlohmann::json::parse(R"({"defaultState": "idle",
        "parameters": [{"name": "star", "type": "int", "default": 0}],
        "states": [{"name": "idle", "loop": true}, {"name": "star_00", "loop": true},
                   {"name": "star_04", "loop": true}, {"name": "star_on", "loop": true}]})"),
                                     "test");
}

// Holds what the star tests share: one canvas to parent the widgets under, and one controller that
// each animator is given.
class ObjStarTest : public testing_support::EngineTest {
protected:
    SceneObject* canvas = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        canvas = SceneObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        controller = StarController();
    }
    // A rating with `images` star images and, when asked, an animator.
    StarControl* Stars(bool withAnimator, int images = 3) {
        // The animator and the images go on before StarControl, because the widget looks for them
        // as it is added. Tests read animator(), stars() and the missing-image log line straight
        // after this call, with no frame run in between. An image added later would be missed.
        SceneObject* root = SceneObject::Create("Stars", canvas);
        if (withAnimator) root->AddComponent<Animator>()->SetController(controller);
        for (int i = 0; i < images; ++i) SceneObject::Create("star_0" + std::to_string(i), root)->AddComponent<Image>();
        return root->AddComponent<StarControl>();
    }
    std::shared_ptr<AnimatorController> controller;
};

// PopupStarCount never lowers the count, and it plays "star_00" only on the step from 0 to 1.
// Going from 0 to 2 stores 2 and stays in "idle".
TEST_F(ObjStarTest, PopupOnlyRaisesTheCountAndReplaysForTheFirstStar) {
    struct Case {
        int before, count;
        int after;
        const char* state;
    } cases[] = {
        {0, 1, 1, "star_00"}, {0, 2, 2, "idle"}, {1, 3, 3, "idle"},
        {3, 2, 3, "idle"},  // already past it: nothing changes
        {1, 1, 1, "idle"},  {0, 0, 0, "idle"},
    };
    for (const Case& c : cases) {
        StarControl* stars = Stars(true);
        Animator* anim = stars->animator();
        ASSERT_NE(anim, nullptr);
        // Writing the parameter directly, rather than through SetStarCount, keeps the state at
        // "idle", so a "star_00" seen below can only come from the popup.
        anim->SetInteger("star", c.before);
        stars->PopupStarCount(c.count);
        EXPECT_EQ(anim->GetInteger("star"), c.after) << c.before << " -> " << c.count;
        EXPECT_EQ(anim->currentStateName(), c.state) << c.before << " -> " << c.count;
    }
}

// Unlike PopupStarCount, SetStarCount plays "star_00" for a count of 2 as well, and ResetStar
// plays it too while putting the count back to 0.
TEST_F(ObjStarTest, SetAndResetGoThroughTheAnimatorWhenThereIsOne) {
    StarControl* stars = Stars(true);
    stars->SetStarCount(2);
    EXPECT_EQ(stars->animator()->GetInteger("star"), 2);
    EXPECT_EQ(stars->animator()->currentStateName(), "star_00");
    for (const auto& star : stars->stars()) EXPECT_EQ(star->sprite, nullptr);  // images untouched

    // Back to "idle" first: "star_00" is still current from SetStarCount, and the check after
    // ResetStar would pass even if nothing were replayed.
    stars->animator()->Play("idle");
    stars->ResetStar();
    EXPECT_EQ(stars->animator()->GetInteger("star"), 0);
    EXPECT_EQ(stars->animator()->currentStateName(), "star_00");
}

// The alphas at 1.0 s follow from the delays: the first star has faded for 1.0 - 0.5 = 0.5 s of
// its one second, the second for 1.0 - 0.7 = 0.3 s. The unlit third star has no delay and is
// already at 1.
TEST_F(ObjStarTest, WithoutAnAnimatorTheImagesAreLitAndFadeInOneAfterAnother) {
    struct Case {
        bool tween;
        int count;
        float seconds;  // after SetStarCount
        std::vector<float> alpha;
    } cases[] = {
        {false, 2, 0, {1, 1, 1}},
        {true, 2, 0, {0, 0, 1}},          // lit stars wait 0.5 s and 0.7 s, the dark one shows at once
        {true, 2, 1.0f, {0.5f, 0.3f, 1}},  // one-second linear fades
        {true, 3, 2.0f, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        StarControl* stars = Stars(false);
        stars->NeedPlayTween = c.tween;
        stars->SetStarCount(c.count);
        // Adding 0.5 rounds to the nearest frame, so 1.0 s is 60 frames. Zero seconds runs no
        // frame, which checks the alphas exactly as SetStarCount leaves them.
        Frames(static_cast<int>(c.seconds * 60 + 0.5f));
        ASSERT_EQ(stars->stars().size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            Image* star = stars->stars()[i].get();
            ASSERT_NE(star->sprite, nullptr);
            EXPECT_EQ(star->sprite->name, static_cast<int>(i) < c.count ? "sp_star_on" : "sp_star_off");
            // One frame of a one-second fade changes alpha by about 0.017, so 0.03 allows for less
            // than two frames of difference.
            EXPECT_NEAR(star->color.a, c.alpha[i], 0.03f) << c.tween << " " << c.count << " t=" << c.seconds << " i=" << i;
        }
        // Each case builds its own widget, and the old one is removed so that no fade of it runs
        // on into the next case.
        DestroyImmediate(&stars->gameObject());
    }
}

TEST_F(ObjStarTest, ASecondFadeOfTheSameStarReplacesTheFirst) {
    StarControl* stars = Stars(false);
    Image* star = stars->stars()[0].get();
    // The arguments are the start alpha, the end alpha, the duration and the delay. This fade is
    // about half done when the second one begins.
    stars->FadeIn(star, 0, 1, 1, 0);
    Frames(30);
    stars->FadeIn(star, 0.2f, 0, 1, 1);  // waits a second at 0.2
    Frames(15);
    // After 0.25 s the second fade is still in its delay and holds its start value. If the first
    // fade were still running, it would have pushed alpha away from 0.2.
    EXPECT_FLOAT_EQ(star->color.a, 0.2f);
    // 15 + 75 frames make 1.5 s: one second of waiting and half of the fade from 0.2 to 0, which
    // gives 0.1.
    Frames(75);
    EXPECT_NEAR(star->color.a, 0.1f, 0.01f);
}

// The list keeps three entries whatever images exist, so an index still means the same star, and a
// missing one is a null entry that callers must check.
TEST_F(ObjStarTest, MissingStarImagesAreLoggedAndSkipped) {
    StarControl* stars = Stars(false, 2);
    EXPECT_TRUE(log.Contains("检查星星数量"));
    ASSERT_EQ(stars->stars().size(), 3u);
    EXPECT_EQ(stars->stars()[2].get(), nullptr);
    // Asking for three stars makes the widget reach the null third entry. It has to step over it
    // and still light the two that exist.
    stars->SetStarCount(3);
    EXPECT_EQ(stars->stars()[1]->sprite->name, "sp_star_on");
}

TEST_F(ObjStarTest, StartShowOffHidesTheWidgetWhenItWakes) {
    SceneObject* root = SceneObject::Create("Stars", canvas);
    // The object is put to sleep before the component is added, so that StartShow can be set
    // before the widget wakes. On an active object the flag would come too late.
    root->SetActive(false);
    root->AddComponent<StarControl>()->StartShow = false;
    root->SetActive(true);
    EXPECT_FALSE(root->activeSelf());
}

// The "u" key steps the animator through 1, 2, 3 stars and back to none.
TEST_F(ObjStarTest, DeveloperKeyStepsTheStars) {
    StarControl* stars = Stars(true);
    Animator* anim = stars->animator();
    // The widget gets one frame to start before the first key press.
    Frames(1);
    const struct {
        // The step back to none plays "star_04", while the three steps up each play "star_00".
        int star;
        const char* state;
    } steps[] = {{1, "star_00"}, {2, "star_00"}, {3, "star_00"}, {0, "star_04"}};
    for (const auto& step : steps) {
        // Press and release each get a frame of their own, so every round of the loop is a new
        // press and moves the count by one step only.
        Input::InjectKey(KeyCode::U, true);
        Frames(1);
        Input::InjectKey(KeyCode::U, false);
        Frames(1);
#ifdef GAME_DEV_KEYS
        EXPECT_EQ(anim->GetInteger("star"), step.star);
        EXPECT_EQ(anim->currentStateName(), step.state);
#else
        EXPECT_EQ(anim->GetInteger("star"), 0);  // an ordinary build has no developer keys
        EXPECT_EQ(anim->currentStateName(), "idle");
        (void)step;
#endif
    }
}

TEST_F(ObjStarTest, SliderPlacesItsStarsAlongTheBarAndLightsTheFirstOnes) {
    SceneObject* bar = SceneObject::Create("Bar", canvas);
    // The bar's width turns the fractions given to InitStarPos into positions: 0.25, 0.5 and 1.0
    // of 400 are 100, 200 and 400.
    RectTransform::Of(bar)->SetSizeDelta({400, 30});
    for (int i = 0; i < 3; ++i)
        SceneObject::Create("node_0" + std::to_string(i), bar)->AddComponent<Animator>()->SetController(controller);
    // The slider is added after its nodes, since its stars are counted right away, before any
    // frame has run.
    auto* slider = bar->AddComponent<StarSliderControl>();
    ASSERT_EQ(slider->stars().size(), 3u);

    slider->InitStarPos(0.25f, 0.5f, 1.0f);
    const float x[] = {100, 200, 400};
    for (int i = 0; i < 3; ++i) {
        Vector2 at = RectTransform::Of(slider->stars()[i]->gameObject())->anchoredPosition();
        EXPECT_NEAR(at.x, x[i], 1e-3f) << i;
        EXPECT_NEAR(at.y, 0, 1e-3f) << i;
    }

    slider->PopupStarCount(2);
    EXPECT_EQ(slider->stars()[0]->currentStateName(), "star_on");
    EXPECT_EQ(slider->stars()[1]->currentStateName(), "star_on");
    EXPECT_EQ(slider->stars()[2]->currentStateName(), "idle");
}

class ObjRawImageMoveTest : public testing_support::EngineTest {};

TEST_F(ObjRawImageMoveTest, UVRectAfterFrames) {
    const float dt = 1.0f / 60;
    struct Case {
        bool moveUV, selfAdaption;
        int textureWidth, textureHeight;  // 0: no texture
        int frames;
        Rect uv;
    } cases[] = {
        // An eighth of the width at start, then a tenth of the size delta each frame.
        {true, false, 0, 0, 12, {-12 * dt * 5, -12 * dt * 2, 40, 1}},
        {false, false, 0, 0, 12, {0, 0, 50, 1}},                        // not moving: the start's rectangle stays
        {true, true, 64, 32, 6, {-6 * dt * 5, -6 * dt * 2, 6.25f, 3.125f}},  // tiles at the texture's pixel size
        {true, true, 0, 0, 6, {-6 * dt * 5, -6 * dt * 2, 1, 1}},        // nothing to tile by: shown once
    };
    SceneObject* canvas = SceneObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    for (const Case& c : cases) {
        SceneObject* go = SceneObject::Create("Belt", canvas);
        RectTransform::Of(go)->SetSizeDelta({400, 100});
        auto* raw = go->AddComponent<RawImage>();
        if (c.textureWidth) raw->texture = std::make_shared<Texture2D>(c.textureWidth, c.textureHeight);
        auto* move = go->AddComponent<RawImageMove>();
        // These fields are set after the component is added but before its first frame, so they
        // are in place when it starts.
        move->NeedMoveUV = c.moveUV;
        move->NeedSelfAdaption = c.selfAdaption;
        move->HorizontalSpeed = 2;
        Frames(c.frames);
        const Rect uv = raw->uvRect;
        EXPECT_NEAR(uv.x, c.uv.x, 1e-4f) << c.moveUV << c.selfAdaption << c.textureWidth;
        EXPECT_NEAR(uv.y, c.uv.y, 1e-4f) << c.moveUV << c.selfAdaption << c.textureWidth;
        EXPECT_NEAR(uv.width, c.uv.width, 1e-4f) << c.moveUV << c.selfAdaption << c.textureWidth;
        EXPECT_NEAR(uv.height, c.uv.height, 1e-4f) << c.moveUV << c.selfAdaption << c.textureWidth;
        DestroyImmediate(go);
    }
    // Only the last case tiles without a texture, and it runs six frames, so a count of 1 also
    // shows that the message is not repeated each frame.
    EXPECT_EQ(log.Count("no texture to tile by"), 1);
}

TEST_F(ObjRawImageMoveTest, WithoutARawImageNothingHappens) {
    SceneObject* go = SceneObject::Create("Belt");
    go->AddComponent<RawImageMove>();
    // Several frames, so that the updates after the start also run without an image.
    Frames(3);
    EXPECT_TRUE(log.Contains("no RawImage"));
}

class ObjDestroyTest : public testing_support::EngineTest {};

TEST_F(ObjDestroyTest, ObjectGoesAfterItsLifetimeOfGameTime) {
    // Two seconds are 120 frames at normal speed and 240 at half speed. The frame counts sit 2 and
    // 4 frames to either side, so small rounding differences don't matter.
    struct Case {
        float lifetime, timeScale;
        int aliveFrames, goneFrames;  // frames after waking
    } cases[] = {
        {0, 1, 0, 1},  // at the end of the frame it wakes in
        {2, 1, 118, 122},
        {2, 0.5f, 236, 244},  // slow motion stretches it
    };
    for (const Case& c : cases) {
        Time::SetTimeScale(c.timeScale);
        SceneObject* go = SceneObject::Create("Spark");
        go->SetActive(false);
        // The leading :: names the global Destroy component, so a Destroy brought in by the engine
        // namespace can't be picked instead.
        go->AddComponent<::Destroy>()->lifetime = c.lifetime;
        // Five frames are more than the margin: a clock that ran during sleep would end the object
        // about 115 frames after waking, before the check at 118.
        Frames(5);  // asleep: the clock has not started
        go->SetActive(true);
        // The Ref turns false once the object is destroyed, where the raw pointer would dangle.
        Ref<SceneObject> ref(go);
        Frames(c.aliveFrames);
        EXPECT_TRUE(ref) << c.lifetime << " x" << c.timeScale;
        Frames(c.goneFrames - c.aliveFrames);
        EXPECT_FALSE(ref) << c.lifetime << " x" << c.timeScale;
    }
}

TEST_F(ObjDestroyTest, LifetimeComesFromTheTemplate) {
    const auto node = nlohmann::json::parse(R"({"name": "Spark", "components": [{"type": "Destroy", "lifetime": 0.5}]})");
    Ref<SceneObject> ref(AttachBuilt(BuildFromNode(node, "test", nullptr), nullptr, false));
    ASSERT_TRUE(ref);
    // The template's 0.5 s is 30 frames, checked at 28 and again at 32.
    Frames(28);
    EXPECT_TRUE(ref);
    Frames(4);
    EXPECT_FALSE(ref);
}

class ObjEasyTouchTest : public testing_support::EngineTest {
protected:
    SceneObject* panel = nullptr;
    SceneObject* stick = nullptr;
    UGUIEvent* ev = nullptr;
    EasyTouch* touch = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        SceneObject* canvas = SceneObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        panel = SceneObject::Create("Area", canvas);
        RectTransform::Of(panel)->SetSizeDelta({300, 200});
        // Moving the panel off the canvas centre makes its own coordinates differ from those of
        // the screen and of the canvas, so a missing conversion would show.
        RectTransform::Of(panel)->SetAnchoredPosition({-100, 50});
        stick = SceneObject::Create("Stick", panel);
        RectTransform::Of(stick);
        ev = stick->AddComponent<UGUIEvent>();
        touch = stick->AddComponent<EasyTouch>();
        // A frame passes so that both components have started before a test sends events.
        Frames(1);
    }
    static PointerEventData At(Vector2 p) {
        PointerEventData e;
        e.position = p;
        return e;
    }
};

// startPos is the pointer minus the panel's centre, so a press at centre + (40, -25) gives (40,
// -25). Each new drag overwrites the value of the last one.
TEST_F(ObjEasyTouchTest, BeginDragKeepsThePointInTheParentsRectangle) {
    const Vector3 centre = panel->transform().position();  // overlay canvas: world units are pixels
    const Vector2 points[] = {{centre.x, centre.y}, {centre.x + 40, centre.y - 25}, {10, 700}};
    for (Vector2 p : points) {
        auto e = At(p);
        ev->OnBeginDrag(e);
        EXPECT_NEAR(touch->startPos().x, p.x - centre.x, 1e-3f) << p.x << "," << p.y;
        EXPECT_NEAR(touch->startPos().y, p.y - centre.y, 1e-3f) << p.x << "," << p.y;
    }
}

TEST_F(ObjEasyTouchTest, EveryDragStepLogsThePointerAndMovesNothing) {
    const Vector3 at = stick->transform().localPosition();
    auto a = At({120, 340}), b = At({130.5f, 350}), c = At({140, 360});
    ev->OnBeginDrag(a);
    ev->OnDrag(b);
    ev->OnEndDrag(c);
    EXPECT_TRUE(log.Contains("(120.0, 340.0)"));
    EXPECT_TRUE(log.Contains("(130.5, 350.0)"));
    EXPECT_TRUE(log.Contains("(140.0, 360.0)"));
    EXPECT_EQ(stick->transform().localPosition(), at);
}

TEST_F(ObjEasyTouchTest, StopsListeningWhenDestroyed) {
    // Only the listener is destroyed. The UGUIEvent stays and still raises the drag, so a handler
    // left behind would be called on a dead component.
    DestroyImmediate(touch);
    // Clearing the log leaves only what the drag below writes.
    log.Clear();
    auto a = At({5, 6});
    ev->OnBeginDrag(a);
    EXPECT_FALSE(log.Contains("(5.0, 6.0)"));
}

}  // namespace
