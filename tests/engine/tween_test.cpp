/*
 * Checks ease curves as plain functions of a time from 0 to 1, then runs whole tweens against
 * values worked out by hand. A tween is started through a Tween function, given its ease, delay,
 * loops or callbacks by chained calls, and moved on by Frames(count, seconds). The fixed frame
 * length makes the elapsed time, and so the expected value, a simple product. Callbacks count into
 * locals, which shows both that they ran and how often.
 */
#include <array>
#include <memory>

#include <gtest/gtest.h>

#include "engine/tween/Tween.h"
#include "tests/engine/ui_support.h"

using namespace engine;

struct EaseCase {
    Ease ease;
    float t, expected;
};

class TweenEase : public testing::TestWithParam<EaseCase> {};

TEST_P(TweenEase, Evaluates) {
    const EaseCase& c = GetParam();
    EXPECT_NEAR(EaseEvaluate(c.ease, c.t), c.expected, 1e-4f);
}

// The points are easy to work out: InQuad at 0.5 is 0.5 squared, and OutSine at a third is the
// sine of 30 degrees, 0.5.
INSTANTIATE_TEST_SUITE_P(Curves, TweenEase,
                         testing::Values(EaseCase{Ease::Linear, 0.3f, 0.3f}, EaseCase{Ease::InQuad, 0.5f, 0.25f},
                                         EaseCase{Ease::OutQuad, 0.5f, 0.75f}, EaseCase{Ease::InOutQuad, 0.25f, 0.125f},
                                         EaseCase{Ease::InCubic, 0.5f, 0.125f}, EaseCase{Ease::OutCubic, 0.5f, 0.875f},
                                         EaseCase{Ease::InOutSine, 0.5f, 0.5f}, EaseCase{Ease::OutSine, 1.0f / 3, 0.5f},
                                         EaseCase{Ease::OutBounce, 1.0f, 1.0f}, EaseCase{Ease::InBounce, 0.0f, 0.0f},
                                         EaseCase{Ease::OutElastic, 1.0f, 1.0f}, EaseCase{Ease::InElastic, 0.0f, 0.0f},
                                         EaseCase{Ease::OutBack, 1.0f, 1.0f}, EaseCase{Ease::InBack, 0.0f, 0.0f},
                                         EaseCase{Ease::InOutBack, 0.5f, 0.5f}, EaseCase{Ease::InOutBounce, 0.5f, 0.5f},
                                         EaseCase{Ease::InOutExpo, 1.0f, 1.0f}, EaseCase{Ease::OutCirc, 1.0f, 1.0f}));

TEST(TweenEaseShape, BackOvershootsAndEveryCurveEndsAtOne) {
    EXPECT_GT(EaseEvaluate(Ease::OutBack, 0.7f), 1.0f);
    EXPECT_LT(EaseEvaluate(Ease::InBack, 0.2f), 0.0f);
    // The loop relies on InOutBounce being the last curve in the enum; one added after it would
    // not be covered.
    for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
        EXPECT_NEAR(EaseEvaluate(static_cast<Ease>(e), 0), 0, 1e-4) << e;
        EXPECT_NEAR(EaseEvaluate(static_cast<Ease>(e), 1), 1, 1e-4) << e;
    }
    EXPECT_EQ(EaseFromName("InOutSine"), Ease::InOutSine);
    EXPECT_EQ(EaseFromName("Nope", Ease::Linear), Ease::Linear);
}

class TweenRun : public testing_support::EngineTest {
protected:
    SceneObject* obj = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        obj = SceneObject::Create("Tweened");
    }
    float x() const { return obj->transform().localPosition().x; }
};

TEST_F(TweenRun, FadeWithDelayReachesTheEndAndCompletesOnce) {
    auto* group = obj->AddComponent<CanvasGroup>();
    int done = 0;
    Tween::Fade(group, 0.0f, 0.4f).SetEase(Ease::Linear).SetDelay(0.2f).OnComplete([&] { ++done; });
    Frames(2, 0.1);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);  // still in the delay
    // The first two frames used up the 0.2 s delay, so these are half of the 0.4 s fade.
    Frames(2, 0.1);
    EXPECT_NEAR(group->alpha, 0.5f, 1e-4);
    // Delay and fade take 0.6 s together. The frames go past that, so a completion called twice
    // would show in done.
    Frames(3, 0.1);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

// A colour tween ends exactly on its target (the carnival's fog, compared as it was set).
TEST_F(TweenRun, AColourTweenEndsExactlyOnItsTarget) {
    Color fog(1, 0.878f, 0.659f, 1);
    const Color target(1, 0.698f, 0.2f, 1);
    Tween::To([&] { return fog; }, [&](Color c) { fog = c; }, target, 1.0f).SetEase(Ease::Linear);
    // 70 frames are about 1.17 s, past the 1 s duration. The comparison is exact, so the final
    // step must not leave a rounding error.
    Frames(70, 1.0 / 60);
    EXPECT_EQ(fog, target);
}

TEST_F(TweenRun, YoyoLoopsComeBackAndInfiniteLoopsNeverComplete) {
    int done = 0;
    Tween::LocalMove(obj->transform(), {10, 0, 0}, 1.0f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++done; });
    // Two loops of 1 s run out and back. After 1.5 s the second is half done, and the 2.1 s
    // reached below is past the end.
    Frames(15, 0.1);
    EXPECT_NEAR(x(), 5, 1e-3);  // half way back
    Frames(6, 0.1);
    EXPECT_NEAR(x(), 0, 1e-4);
    EXPECT_EQ(done, 1);

    auto* other = SceneObject::Create("Loop");
    // The usual cap of a third of a second would cut the 3 s frame short, so it is raised here and
    // put back at the end.
    Time::SetMaximumDeltaTime(10);
    Tween::LocalMove(other->transform(), {10, 0, 0}, 1.0f).SetEase(Ease::Linear).SetLoops(-1).OnComplete([&] { ++done; });
    Frames(1, 0.25);
    Frames(1, 3.0);  // a long frame jumps whole loops
    EXPECT_NEAR(other->transform().localPosition().x, 2.5f, 1e-3);  // 3.25 s into 1 s loops
    // The one completion is the yoyo tween's; the endless one has added none.
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(Tween::IsTweening(&other->transform()));
    Time::SetMaximumDeltaTime(0.3333333f);
}

TEST_F(TweenRun, KillByIdSkipsTheCompletionUnlessAsked) {
    auto* group = obj->AddComponent<CanvasGroup>();
    int done = 0;
    int id = 42;
    Tween::Fade(group, 0.0f, 1.0f).SetId(&id).OnComplete([&] { ++done; });
    Tween::LocalMove(obj->transform(), {10, 0, 0}, 1.0f).SetId(&id).OnComplete([&] { ++done; });
    Frames(1, 0.1);
    // One id can cover several tweens, and the result is how many were killed. The values stay
    // where the last frame left them.
    EXPECT_EQ(Tween::KillById(&id), 2);
    float alpha = group->alpha;
    Frames(20, 0.1);
    EXPECT_EQ(done, 0);
    EXPECT_FLOAT_EQ(group->alpha, alpha);

    Tween::Fade(group, 0.25f, 1.0f).SetId("fade").OnComplete([&] { ++done; });
    // With true the tween first jumps to its end value and calls its completion.
    EXPECT_EQ(Tween::KillById("fade", true), 1);
    EXPECT_FLOAT_EQ(group->alpha, 0.25f);
    EXPECT_EQ(done, 1);

    // Killing by target finds tweens made for the component.
    Tween::Fade(group, 1.0f, 1.0f);
    EXPECT_EQ(Tween::Kill(group), 1);
}

TEST_F(TweenRun, UnscaledTweensRunUnderTimeScaleZero) {
    Time::SetTimeScale(0);
    auto* other = SceneObject::Create("Scaled");
    // SetUpdate(true) makes the tween run on unscaled time: five frames of 0.1 s take it half way
    // while the other stands still.
    Tween::LocalMove(obj->transform(), {10, 0, 0}, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
    Tween::LocalMove(other->transform(), {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
    Frames(5, 0.1);
    EXPECT_NEAR(x(), 5, 1e-3);
    EXPECT_FLOAT_EQ(other->transform().localPosition().x, 0);
}

TEST_F(TweenRun, DestroyedTargetStopsWithoutCallingIntoIt) {
    auto* img = obj->AddComponent<Image>();
    int updates = 0, done = 0;
    Tween::Fade(img, 0.0f, 1.0f).OnUpdate([&] { ++updates; }).OnComplete([&] { ++done; });
    Frames(1, 0.1);
    Destroy(obj);
    Frames(1, 0.1);  // freed at the end of this frame
    // Destroy takes effect at the end of the frame, so that frame may still update the image. The
    // count is therefore read after it.
    int before = updates;
    Frames(20, 0.1);  // a call into the image now would be a use after free
    EXPECT_EQ(updates, before);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenRun, ZeroDurationCompletesAtOnceAndCallbacksCanChain) {
    int done = 0;
    Tween::Scale(obj->transform(), 2.0f, 0.0f).OnComplete([&] { ++done; });
    Frames(1, 0.016);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(obj->transform().localScale(), Vector3(2, 2, 2));

    // A pop in two steps: the second starts from the first's completion.
    Tween::Scale(obj->transform(), 3.0f, 0.1f).OnComplete([&] {
        // The second tween does not move in the frame that starts it, so the scale is still 3
        // after the first step.
        Tween::Scale(obj->transform(), 1.0f, 0.1f).OnComplete([&] { ++done; });
    });
    Frames(1, 0.1);
    EXPECT_NEAR(obj->transform().localScale().x, 3, 1e-4);
    Frames(1, 0.1);
    EXPECT_NEAR(obj->transform().localScale().x, 1, 1e-4);
    EXPECT_EQ(done, 2);
}

// Callbacks too big to keep in the tween still run, once, and what they hold is let go of.
TEST_F(TweenRun, CallbacksOfAnySizeRunAndLetGo) {
    auto held = std::make_shared<int>(0);
    // The array makes the completion callback hundreds of bytes large.
    std::array<int, 64> big{};
    big[5] = 4;
    Tween::Fade(obj->AddComponent<CanvasGroup>(), 0.0f, 0.05f)
        .OnUpdate([held] { ++*held; })
        .OnComplete([held, big] { *held += big[5] * 100; });
    Frames(3, 0.03);
    // The frames at 0.03 and 0.06 s each update once, the second also completes and adds 4 * 100,
    // and the third finds no tween left.
    EXPECT_EQ(*held, 2 + 400);
    // Just the local pointer is left, so both callbacks and their copies of held have been
    // destroyed.
    EXPECT_EQ(held.use_count(), 1);
}

TEST_F(TweenRun, PunchAndShakeEndAtTheStart) {
    obj->transform().SetLocalPosition({1, 2, 3});
    Tween::PunchPosition(obj->transform(), {0, 5, 0}, 0.5f);
    Tween::ShakeRotation(obj->transform(), 0.5f, {10, 10, 10});
    Frames(2, 0.05);
    EXPECT_NE(obj->transform().localPosition(), Vector3(1, 2, 3));
    // This brings the total to 0.6 s, past the 0.5 s duration. The position must return exactly,
    // the rotation within 0.01 degrees.
    Frames(10, 0.05);
    EXPECT_EQ(obj->transform().localPosition(), Vector3(1, 2, 3));
    EXPECT_LT(Quaternion::Angle(obj->transform().localRotation(), Quaternion::identity()), 0.01f);
}

TEST_F(TweenRun, GenericValueAndFromAndHandles) {
    float v = 3;
    auto t = Tween::To([&] { return v; }, [&](float n) { v = n; }, 10.0f, 1.0f).SetEase(Ease::Linear).From();
    EXPECT_FLOAT_EQ(v, 10);  // From() jumps to the given value and heads back
    Frames(5, 0.1);
    // Half of the way from 10 back to 3 is 6.5.
    EXPECT_NEAR(v, 6.5f, 1e-3);
    t.Pause();
    Frames(5, 0.1);
    EXPECT_NEAR(v, 6.5f, 1e-3);
    t.Play();
    // The end of a From tween is the value v had before, so completing it gives 3 and not 10.
    t.Kill(true);
    EXPECT_FLOAT_EQ(v, 3);
    EXPECT_FALSE(t.IsActive());
    t.SetEase(Ease::InQuad).Kill();  // a stale handle does nothing
}
