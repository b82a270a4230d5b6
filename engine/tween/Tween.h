// Tweens: values that move to a target over time, updated after LateUpdate each frame.
//   Tween::Fade(canvasGroup, 0.0f, 0.3f).SetId(this).SetEase(Ease::OutQuad).SetUpdate(true).OnComplete(cb);
//   Tween::KillById(this);            // stops them; their completions do not run
//   Tween::KillById(this, true);      // jumps them to the end and runs the completions
// Start values are read when a tween starts (after its delay). A tween whose target (the
// component or object it moves) is destroyed stops without calling into it or its callbacks.
// A zero duration completes on the first update. Loops: -1 repeats forever.
#pragma once
#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/core/InplaceFunction.h"
#include "engine/core/Math.h"
#include "engine/tween/Ease.h"

namespace engine {

class Object;
class Transform;
class SceneObject;
class CanvasGroup;
class Graphic;
class Image;
class RectTransform;
class Camera;

enum class LoopType { Restart, Yoyo, Incremental };

// The callables tweens take: lambdas of up to 64 bytes are kept in the tween, so making and
// running tweens every frame allocates nothing.
template <typename Sig>
using TweenFunction = InplaceFunction<Sig, 64>;

// What tweens are killed by: a pointer, a number or a string.
class TweenKey {
public:
    TweenKey() = default;
    TweenKey(std::nullptr_t) {}
    TweenKey(const void* p) : mKind(p ? Pointer : None), mValue(reinterpret_cast<std::uintptr_t>(p)) {}
    template <typename I>
        requires std::is_integral_v<I>
    TweenKey(I n) : mKind(Number), mValue(static_cast<std::uintptr_t>(static_cast<long long>(n))) {}
    TweenKey(const char* s) : mKind(String), mText(s ? s : "") {}
    TweenKey(std::string s) : mKind(String), mText(std::move(s)) {}
    bool empty() const { return mKind == None; }
    bool operator==(const TweenKey& o) const {
        return mKind == o.mKind && (mKind == String ? mText == o.mText : mValue == o.mValue);
    }

private:
    enum Kind { None, Pointer, Number, String } mKind = None;
    std::uintptr_t mValue = 0;
    std::string mText;
};

// A handle to a running tween; every call is safe after the tween ended (it does nothing).
class Tweener {
public:
    Tweener() = default;
    Tweener& SetId(TweenKey id);
    // Kills the tween when `target` is destroyed (tweens made for a component or transform have it).
    Tweener& SetTarget(const Object* target);
    Tweener& SetEase(Ease ease);
    Tweener& SetDelay(float seconds);
    Tweener& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tweener& SetUpdate(bool unscaledTime);
    // Moves from `value` to the current value instead (set at once).
    Tweener& From();
    Tweener& OnStart(TweenFunction<void()> fn);
    Tweener& OnUpdate(TweenFunction<void()> fn);
    Tweener& OnComplete(TweenFunction<void()> fn);
    Tweener& OnKill(TweenFunction<void()> fn);

    void Kill(bool complete = false);
    void Complete();
    void Pause();
    void Play();
    bool IsActive() const;
    bool IsPlaying() const;
    // Seconds played in the current loop.
    float Elapsed() const;

    // Made by the tween manager.
    Tweener(uint32_t slot, uint32_t gen) : mSlot(slot), mGen(gen) {}

private:
    struct TweenData* Data() const;
    uint32_t mSlot = 0, mGen = 0;
};

enum class RotateMode { Fast, FastBeyond360 };

class Tween {
public:
    // Generic value tweens through a getter and a setter.
    static Tweener To(TweenFunction<float()> get, TweenFunction<void(float)> set, float end, float duration);
    static Tweener To(TweenFunction<Vector2()> get, TweenFunction<void(Vector2)> set, Vector2 end, float duration);
    static Tweener To(TweenFunction<Vector3()> get, TweenFunction<void(Vector3)> set, Vector3 end, float duration);
    static Tweener To(TweenFunction<engine::Color()> get, TweenFunction<void(engine::Color)> set, engine::Color end,
                      float duration);
    // Calls `update` with values from `from` to `to`.
    static Tweener Value(float from, float to, float duration, TweenFunction<void(float)> update);
    static Tweener DelayedCall(float delay, TweenFunction<void()> fn, bool unscaledTime = false);

    static Tweener Move(Transform& t, Vector3 end, float duration);
    static Tweener LocalMove(Transform& t, Vector3 end, float duration);
    static Tweener AnchorPos(RectTransform* rt, Vector2 end, float duration);
    static Tweener Scale(Transform& t, Vector3 end, float duration);
    static Tweener Scale(Transform& t, float end, float duration) { return Scale(t, Vector3::one() * end, duration); }
    static Tweener Rotate(Transform& t, Vector3 endEuler, float duration, RotateMode mode = RotateMode::Fast);
    static Tweener LocalRotate(Transform& t, Vector3 endEuler, float duration, RotateMode mode = RotateMode::Fast);
    static Tweener Color(Graphic* g, engine::Color end, float duration);
    static Tweener Fade(CanvasGroup* group, float end, float duration);
    static Tweener Fade(Graphic* g, float end, float duration);  // images and texts
    static Tweener FillAmount(Image* image, float end, float duration);
    static Tweener FieldOfView(Camera* cam, float end, float duration);

    // Punch: swings away by `punch` and back to the start, `vibrato` times, damped.
    static Tweener PunchPosition(Transform& t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
    static Tweener PunchScale(Transform& t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
    static Tweener PunchRotation(Transform& t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);
    // Shake: random offsets up to `strength`, fading out, ending at the start.
    static Tweener ShakePosition(Transform& t, float duration, Vector3 strength, int vibrato = 10);
    static Tweener ShakeRotation(Transform& t, float duration, Vector3 strength, int vibrato = 10);
    static Tweener ShakeScale(Transform& t, float duration, Vector3 strength, int vibrato = 10);

    // Kill by id or target (either matches; a transform's tweens also match its object).
    // Returns how many were killed.
    static int Kill(TweenKey idOrTarget, bool complete = false);
    static int KillById(TweenKey id, bool complete = false);
    static int KillAll(bool complete = false);
    static int Complete(TweenKey idOrTarget);
    static bool IsTweening(TweenKey idOrTarget);
    static int ActiveCount();

    // Advances every tween (the engine calls it after LateUpdate).
    static void UpdateAll(float scaledDelta, float unscaledDelta);
};

}  // namespace engine
