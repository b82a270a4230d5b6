/*
 * Runs tweens from a pool of slots owned by one engine system. Factory functions pack a getter and
 * setter into closures, Make puts them in a slot and the caller gets a handle of slot and
 * generation. Each late frame UpdateAll steps the active slots through delay, start, looping and
 * completion, then recycles the dead ones. Killing or finishing only marks a tween dead, so
 * callbacks may make or kill tweens while a list is being walked. Life tokens are checked before a
 * target is touched, since the closures hold raw pointers.
 */
#include "engine/tween/Tween.h"
#include "engine/tween/TweenRoom.h"

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

struct TweenData {
    // What a value tween reads and writes through: room for a getter and a setter of its own.
    template <typename Sig>
    using Step = InplaceFunction<Sig, 160>;

    // Rises each time the slot is reused and survives the reset of the other fields, which is how
    // old handles are told from new ones.
    uint32_t gen = 0;
    bool alive = false, playing = true, started = false;
    float duration = 0, delayLeft = 0, elapsed = 0;
    // A negative count loops forever. completedLoops is also the index of the loop now playing,
    // which yoyo and incremental loops depend on.
    int loops = 1, completedLoops = 0;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    bool unscaled = false;
    // Three ways to find the tween: an id set by the caller, the thing it moves, and the object
    // that owns that thing.
    TweenKey id, targetKey, ownerKey;
    std::shared_ptr<LifeToken> token;        // the target's; null for tweens without one
    Step<void(TweenData&)> capture;          // reads the start values
    Step<void(TweenData&, float)> apply;     // eased progress (plus the loop index for incremental loops)
    // Swaps the direction for From(); null for tweens that can't be reversed this way.
    Step<void(TweenData&)> makeFrom;
    // onKill also runs after a normal completion, following onComplete.
    TweenFunction<void()> onStart, onUpdate, onComplete, onKill;
    float start[4] = {}, end[4] = {};        // a value tween's range (floats, vectors, colours, rotations)
};

namespace {

class TweenSystem : public EngineSystem {
public:
    const char* SystemName() const override { return "Tweens"; }
    int Order() const override { return 10; }
    void LateFrame() override { Tween::UpdateAll(Time::deltaTime(), Time::unscaledDeltaTime()); }
    // Drops all tweens at once without running their completion or kill callbacks.
    void OnReset() override {
        slots.clear();
        freeSlots.clear();
        active.clear();
    }

    // Held by pointer so that a TweenData reference stays valid when a callback makes a tween and
    // the vector grows.
    std::vector<std::unique_ptr<TweenData>> slots;
    std::vector<uint32_t> freeSlots, active;
    bool updating = false;
};

// The system joins the engine on first use, so nothing is updated until some tween call has been
// made.
TweenSystem& Sys() {
    static TweenSystem sys;
    static bool added = false;
    if (!added) {
        added = true;
        Engine::Instance().AddSystem(&sys);
    }
    return sys;
}

}  // namespace

// Raises the pool to `count` slots in total, not by `count` more; a smaller number than already
// exists adds none.
void ReserveTweens(size_t count) {
    TweenSystem& s = Sys();
    s.slots.reserve(count);
    s.freeSlots.reserve(count);
    s.active.reserve(count);
    while (s.slots.size() < count) {
        s.freeSlots.push_back(static_cast<uint32_t>(s.slots.size()));
        s.slots.push_back(std::make_unique<TweenData>());
    }
}

namespace {

void Call(const TweenFunction<void()>& fn, const char* what) {
    if (!fn) return;
    auto copy = fn;  // the tween may be changed by its own callback
    Engine::SafeCall(what, nullptr, copy);
}

bool TargetGone(const TweenData& d) { return d.token && !d.token->alive; }

void Begin(TweenData& d) {
    // Set before the callback runs, so completing the tween from inside onStart doesn't begin it a
    // second time.
    d.started = true;
    // The start value is read before onStart, so a change that callback makes to the animated
    // value doesn't alter the range.
    if (d.capture) d.capture(d);
    Call(d.onStart, "tween start");
}

void ApplyAt(TweenData& d, float raw, int loopIndex) {
    // Odd loops of a yoyo flip the raw progress before easing, so the way back retraces the same
    // curve. With OutQuad, raw 0.25 on the return is evaluated at 0.75 and gives 0.9375.
    bool backwards = d.loopType == LoopType::Yoyo && loopIndex % 2 == 1;
    float e = EaseEvaluate(d.ease, backwards ? 1 - raw : raw);
    // Whole loops are added after easing, so each loop continues where the last one ended: from 0
    // to 10, the third loop ends at progress 3, which is 30.
    if (d.loopType == LoopType::Incremental) e += static_cast<float>(loopIndex);
    if (d.apply) d.apply(d, e);
}

// Ends a tween: at its final value with its completion when `complete`, else where it stands.
void Finish(TweenData& d, bool complete) {
    if (!d.alive) return;
    if (complete && !TargetGone(d)) {
        if (!d.started) Begin(d);
        // The final value depends on which loop is last. A yoyo of two loops has last = 1, plays
        // backwards and therefore finishes at its start value. An endless tween finishes the loop
        // it is in.
        int last = d.loops < 0 ? d.completedLoops : std::max(1, d.loops) - 1;
        ApplyAt(d, 1.0f, last);
        // Cleared before the callbacks, so a Kill or Complete from inside them finds no live tween
        // and can't finish it twice.
        d.alive = false;
        Call(d.onUpdate, "tween update");
        Call(d.onComplete, "tween completion");
    }
    d.alive = false;
    // Checked again because the completion callback may itself have destroyed the target.
    if (!TargetGone(d)) Call(d.onKill, "tween kill");
}

void Step(TweenData& d, float scaled, float unscaled) {
    if (!d.alive || !d.playing) return;
    // A destroyed target ends the tween silently, with no kill callback.
    if (TargetGone(d)) {
        d.alive = false;
        return;
    }
    float t = d.unscaled ? unscaled : scaled;
    if (d.delayLeft > 0) {
        d.delayLeft -= t;
        if (d.delayLeft > 0) return;
        // Time left over from the delay goes into the tween. With 0.2 s of delay remaining and a
        // 0.3 s frame, it starts 0.1 s in, which keeps chained timings independent of frame rate.
        t = -d.delayLeft;
        d.delayLeft = 0;
    }
    if (!d.started) {
        Begin(d);
        // onStart may have killed the tween or destroyed its target, and then nothing may be
        // applied.
        if (!d.alive || TargetGone(d)) return;
    }
    // Avoids dividing by zero below, and ends even an endless tween on its first update.
    if (d.duration <= 0) {
        Finish(d, true);
        return;
    }
    d.elapsed += t;
    if (d.elapsed >= d.duration) {
        // A long frame can cover several loops. With a duration of 0.5 and elapsed at 1.3, two
        // passes are counted and 0.3 s stays in the new loop; if only two loops were asked for,
        // the tween finishes instead.
        int passes = static_cast<int>(std::floor(d.elapsed / d.duration));
        if (d.loops >= 0 && d.completedLoops + passes >= d.loops) {
            d.completedLoops = d.loops - 1;
            Finish(d, true);
            return;
        }
        d.completedLoops += passes;
        d.elapsed -= static_cast<float>(passes) * d.duration;
    }
    ApplyAt(d, d.elapsed / d.duration, d.completedLoops);
    Call(d.onUpdate, "tween update");
}

Tweener Make(float duration, TweenData::Step<void(TweenData&)> capture, TweenData::Step<void(TweenData&, float)> apply,
             TweenData::Step<void(TweenData&)> makeFrom, const Object* target, const void* targetPtr,
             const void* ownerPtr) {
    TweenSystem& s = Sys();
    uint32_t slot;
    // The slot freed last is reused first; the pool grows only when none is free.
    if (!s.freeSlots.empty()) {
        slot = s.freeSlots.back();
        s.freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(s.slots.size());
        s.slots.push_back(std::make_unique<TweenData>());
    }
    TweenData& d = *s.slots[slot];
    // Taken before the reset and raised by one, so handles to the slot's previous tween stop
    // matching. It also makes the first generation 1, leaving 0 for handles that refer to nothing.
    uint32_t gen = d.gen + 1;
    d = TweenData{};
    d.gen = gen;
    d.alive = true;
    d.duration = std::max(0.0f, duration);
    d.capture = std::move(capture);
    d.apply = std::move(apply);
    d.makeFrom = std::move(makeFrom);
    // The life token and the key are passed separately because a transform tween is keyed by the
    // transform but lives as long as its object.
    if (target) d.token = target->lifeToken();
    d.targetKey = TweenKey(targetPtr);
    d.ownerKey = TweenKey(ownerPtr);
    // MakeRange relies on the new slot being the last entry here.
    s.active.push_back(slot);
    return Tweener(slot, gen);
}

// Weighted so that a tween at its end holds exactly its end value (a + (b - a) * 1 may not).
float LerpU(float a, float b, float t) { return a * (1.0f - t) + b * t; }
Vector2 LerpU(Vector2 a, Vector2 b, float t) { return a * (1.0f - t) + b * t; }
Vector3 LerpU(Vector3 a, Vector3 b, float t) { return a * (1.0f - t) + b * t; }
engine::Color LerpU(engine::Color a, engine::Color b, float t) { return a * (1.0f - t) + b * t; }

// A value tween's range is kept in the tween itself, as floats.
template <typename T>
void Store(float* out, const T& v) {
    // Ranges are copied as raw bytes into four floats, so a larger type or one with its own copy
    // logic must not compile.
    static_assert(sizeof(T) <= 4 * sizeof(float) && std::is_trivially_copyable_v<T>);
    std::memcpy(out, &v, sizeof(T));
}
template <typename T>
T Load(const float* in) {
    T v;
    std::memcpy(static_cast<void*>(&v), in, sizeof(T));
    return v;
}

// From the start value read when it starts to `end`, through `get` and `set` (any callables);
// `lerp` blends the two.
template <typename T, typename Get, typename Set, typename Lerp>
Tweener MakeRange(Get get, Set set, T end, Lerp lerp, float duration, const Object* target, const void* targetPtr,
                  const void* ownerPtr) {
    Tweener tw = Make(
        duration, [get](TweenData& d) { Store(d.start, T(get())); },
        [set, lerp](TweenData& d, float p) { set(lerp(Load<T>(d.start), Load<T>(d.end), p)); },
        [get, set](TweenData& d) {
            // Swaps the current value with the end. If the value is 5 and the end 2, it is set to
            // 2 at once and the end becomes 5. The start is still read later, through the getter,
            // so it picks up the 2.
            T now = get();
            set(Load<T>(d.end));
            Store(d.end, now);
        },
        target, targetPtr, ownerPtr);
    TweenSystem& s = Sys();
    // Kept in the tween rather than in a closure, because From() has to rewrite it after creation.
    Store(s.slots[s.active.back()]->end, end);  // the tween just made
    return tw;
}

template <typename T, typename Get, typename Set>
Tweener MakeValue(Get get, Set set, T end, float duration, const Object* target, const void* targetPtr,
                  const void* ownerPtr) {
    return MakeRange<T>(std::move(get), std::move(set), end, [](T a, T b, float p) { return LerpU(a, b, p); }, duration,
                        target, targetPtr, ownerPtr);
}

template <typename T>
Tweener TransformValue(Transform& t, T (Transform::*get)() const, void (Transform::*set)(T), T end, float duration) {
    Transform* tp = &t;
    // The closures hold a bare Transform pointer, and the object's life token is what stops them
    // from being called once it is gone.
    return MakeValue<T>([tp, get] { return (tp->*get)(); }, [tp, set](T v) { (tp->*set)(v); }, end, duration,
                        &t.gameObject(), tp, &t.gameObject());
}

Tweener RotateTween(Transform& t, bool local, Vector3 endEuler, float duration, RotateMode mode) {
    Transform* tp = &t;
    auto get = [tp, local] { return local ? tp->localRotation() : tp->rotation(); };
    auto set = [tp, local](Quaternion q) { local ? tp->SetLocalRotation(q) : tp->SetRotation(q); };
    // Blends the angles themselves, so 0 to 360 makes a full turn. As quaternions those two ends
    // are the same orientation and the turn would be lost.
    if (mode == RotateMode::FastBeyond360) {
        auto getE = [tp, local] { return local ? tp->localEulerAngles() : tp->eulerAngles(); };
        auto setE = [set](Vector3 e) { set(Quaternion::Euler(e)); };
        return MakeValue<Vector3>(getE, setE, endEuler, duration, &t.gameObject(), tp, &t.gameObject());
    }
    return MakeRange<Quaternion>(get, set, Quaternion::Euler(endEuler),
                                 [](Quaternion a, Quaternion b, float p) { return Quaternion::Slerp(a, b, p); }, duration,
                                 &t.gameObject(), tp, &t.gameObject());
}

enum class TransformChannel { Position, Rotation, Scale };
Vector3 ReadChannel(Transform& t, TransformChannel c) {
    return c == TransformChannel::Position ? t.localPosition()
                                           : (c == TransformChannel::Rotation ? t.localEulerAngles() : t.localScale());
}
void WriteChannel(Transform& t, TransformChannel c, Vector3 v) {
    if (c == TransformChannel::Position) t.SetLocalPosition(v);
    else if (c == TransformChannel::Rotation) t.SetLocalEulerAngles(v);
    else t.SetLocalScale(v);
}

// Punches and shakes add an offset that starts and ends at zero to the start value.
Tweener OffsetTween(Transform& t, TransformChannel ch, float duration, InplaceFunction<Vector3(float), 64> offset) {
    Transform* tp = &t;
    // Each step adds the offset to the value read at the start, not to the current one, so errors
    // don't build up. The null makeFrom means From() has no effect on punches and shakes.
    auto tw = Make(
        duration, [tp, ch](TweenData& d) { Store(d.start, ReadChannel(*tp, ch)); },
        [tp, ch, offset](TweenData& d, float p) { WriteChannel(*tp, ch, Load<Vector3>(d.start) + offset(p)); }, nullptr,
        &t.gameObject(), tp, &t.gameObject());
    // The offset functions shape the motion themselves. The default OutQuad would crowd the swings
    // into the beginning.
    return tw.SetEase(Ease::Linear);
}

Tweener Punch(Transform& t, TransformChannel ch, Vector3 punch, float duration, int vibrato, float elasticity) {
    float swings = static_cast<float>(std::max(1, vibrato));
    return OffsetTween(t, ch, duration, [punch, swings, elasticity](float p) {
        // Incremental loops and overshooting curves can pass 1, where the fading factor would turn
        // negative and grow again.
        if (p >= 1) return Vector3::zero();
        // Each swing is half a sine wave, alternating sides. With 10 swings, p = 0.05 gives 0.95
        // of the punch; p = 0.15 gives the opposite side, -0.85 times the elasticity, so an
        // elasticity of 0 never swings past the start.
        float wave = std::sin(p * swings * Mathf::PI);
        if (wave < 0) wave *= Mathf::Clamp01(elasticity);
        return punch * (wave * (1 - p));
    });
}

Tweener Shake(Transform& t, TransformChannel ch, float duration, Vector3 strength, int vibrato) {
    int steps = std::max(1, vibrato);
    // Fixed random targets, one per step, blended so the motion has no jumps.
    auto points = std::make_shared<std::vector<Vector3>>();
    // Seeded by the transform's address and the step count, so repeating a shake with the same
    // vibrato on the same transform repeats its pattern.
    std::mt19937 rng(static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(&t) >> 4) ^ static_cast<unsigned>(steps));
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    // One more point than steps, since each step blends between two neighbours.
    for (int i = 0; i <= steps; ++i) points->push_back({u(rng) * strength.x, u(rng) * strength.y, u(rng) * strength.z});
    points->back() = Vector3::zero();
    return OffsetTween(t, ch, duration, [points, steps](float p) {
        if (p >= 1) return Vector3::zero();
        float f = p * static_cast<float>(steps);
        // The product can round up to `steps` just below p = 1, and the limit keeps i + 1 inside
        // the list. With 10 steps, p = 0.37 gives f = 3.7: 70 percent of the way from point 3 to
        // point 4, then scaled by 0.63.
        int i = std::min(static_cast<int>(f), steps - 1);
        Vector3 v = Vector3::LerpUnclamped((*points)[i], (*points)[i + 1], f - static_cast<float>(i));
        return v * (1 - p);
    });
}

bool Matches(const TweenData& d, const TweenKey& k, bool targetsToo) {
    // An empty key must match nothing. Tweens without an id hold an empty key too, so a null id
    // would otherwise kill them all.
    if (!d.alive || k.empty()) return false;
    return d.id == k || (targetsToo && (d.targetKey == k || d.ownerKey == k));
}

int KillMatching(const TweenKey& k, bool targetsToo, bool complete) {
    TweenSystem& s = Sys();
    int n = 0;
    // The size is read anew each time because callbacks in Finish can append tweens; a new one
    // that matches is killed as well. Dead entries stay in the list until UpdateAll removes them.
    for (size_t i = 0; i < s.active.size(); ++i) {
        TweenData& d = *s.slots[s.active[i]];
        if (!Matches(d, k, targetsToo)) continue;
        Finish(d, complete);
        ++n;
    }
    return n;
}

}  // namespace

// --- Tweener ---

TweenData* Tweener::Data() const {
    auto& s = Sys();
    // The range check also covers handles kept across a reset, which empties the slots.
    if (mGen == 0 || mSlot >= s.slots.size()) return nullptr;
    TweenData* d = s.slots[mSlot].get();
    return d->gen == mGen && d->alive ? d : nullptr;
}

Tweener& Tweener::SetId(TweenKey id) {
    if (auto* d = Data()) d->id = std::move(id);
    return *this;
}
// Replaces the life token and target key together but leaves the owner key, so killing by the
// original owner still works.
Tweener& Tweener::SetTarget(const Object* target) {
    if (auto* d = Data()) {
        d->token = target ? target->lifeToken() : nullptr;
        d->targetKey = TweenKey(static_cast<const void*>(target));
    }
    return *this;
}
Tweener& Tweener::SetEase(Ease ease) {
    if (auto* d = Data()) d->ease = ease;
    return *this;
}
Tweener& Tweener::SetDelay(float s) {
    // Ignored once the tween has started; before that it replaces whatever delay remains.
    if (auto* d = Data(); d && !d->started) d->delayLeft = std::max(0.0f, s);
    return *this;
}
Tweener& Tweener::SetLoops(int loops, LoopType type) {
    if (auto* d = Data()) {
        // Any negative count means endless, and 0 is treated as one loop.
        d->loops = loops < 0 ? -1 : std::max(1, loops);
        d->loopType = type;
    }
    return *this;
}
Tweener& Tweener::SetUpdate(bool unscaledTime) {
    if (auto* d = Data()) d->unscaled = unscaledTime;
    return *this;
}
Tweener& Tweener::From() {
    if (auto* d = Data(); d && !d->started && d->makeFrom) {
        d->makeFrom(*d);
        // Cleared so that a second From() doesn't swap the values back.
        d->makeFrom = nullptr;
    }
    return *this;
}
Tweener& Tweener::OnStart(TweenFunction<void()> fn) {
    if (auto* d = Data()) d->onStart = std::move(fn);
    return *this;
}
Tweener& Tweener::OnUpdate(TweenFunction<void()> fn) {
    if (auto* d = Data()) d->onUpdate = std::move(fn);
    return *this;
}
Tweener& Tweener::OnComplete(TweenFunction<void()> fn) {
    if (auto* d = Data()) d->onComplete = std::move(fn);
    return *this;
}
Tweener& Tweener::OnKill(TweenFunction<void()> fn) {
    if (auto* d = Data()) d->onKill = std::move(fn);
    return *this;
}
void Tweener::Kill(bool complete) {
    if (auto* d = Data()) Finish(*d, complete);
}
void Tweener::Complete() { Kill(true); }
void Tweener::Pause() {
    // Also halts a running delay, as Step returns before counting it down.
    if (auto* d = Data()) d->playing = false;
}
void Tweener::Play() {
    if (auto* d = Data()) d->playing = true;
}
bool Tweener::IsActive() const { return Data() != nullptr; }
bool Tweener::IsPlaying() const {
    auto* d = Data();
    return d && d->playing;
}
float Tweener::Elapsed() const {
    auto* d = Data();
    return d ? d->elapsed : 0.0f;
}

// --- Tween ---

Tweener Tween::To(TweenFunction<float()> get, TweenFunction<void(float)> set, float end, float duration) {
    // There is no target here, so whatever the callables refer to must outlive the tween unless
    // SetTarget ties it to an object.
    return MakeValue<float>(std::move(get), std::move(set), end, duration, nullptr, nullptr, nullptr);
}
Tweener Tween::To(TweenFunction<Vector2()> get, TweenFunction<void(Vector2)> set, Vector2 end, float duration) {
    return MakeValue<Vector2>(std::move(get), std::move(set), end, duration, nullptr, nullptr, nullptr);
}
Tweener Tween::To(TweenFunction<Vector3()> get, TweenFunction<void(Vector3)> set, Vector3 end, float duration) {
    return MakeValue<Vector3>(std::move(get), std::move(set), end, duration, nullptr, nullptr, nullptr);
}
Tweener Tween::To(TweenFunction<engine::Color()> get, TweenFunction<void(engine::Color)> set, engine::Color end,
                  float duration) {
    return MakeValue<engine::Color>(std::move(get), std::move(set), end, duration, nullptr, nullptr, nullptr);
}
Tweener Tween::Value(float from, float to, float duration, TweenFunction<void(float)> update) {
    // The range is fixed in the closure and nothing is read at the start, so From() has no effect.
    return Make(duration, nullptr, [from, to, update](TweenData&, float p) { if (update) update(LerpU(from, to, p)); },
                nullptr, nullptr, nullptr, nullptr);
}
Tweener Tween::DelayedCall(float delay, TweenFunction<void()> fn, bool unscaledTime) {
    // A tween of no duration that finishes as soon as its delay runs out. Even with a delay of 0,
    // `fn` runs in an update and not inside this call, and killing the tween without completing it
    // drops `fn`.
    return Make(0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)
        .SetDelay(delay)
        .SetUpdate(unscaledTime)
        .OnComplete(std::move(fn));
}

Tweener Tween::Move(Transform& t, Vector3 end, float d) { return TransformValue(t, &Transform::position, &Transform::SetPosition, end, d); }
Tweener Tween::LocalMove(Transform& t, Vector3 end, float d) {
    return TransformValue(t, &Transform::localPosition, &Transform::SetLocalPosition, end, d);
}
Tweener Tween::Scale(Transform& t, Vector3 end, float d) {
    return TransformValue(t, &Transform::localScale, &Transform::SetLocalScale, end, d);
}
Tweener Tween::Rotate(Transform& t, Vector3 e, float d, RotateMode m) { return RotateTween(t, false, e, d, m); }
Tweener Tween::LocalRotate(Transform& t, Vector3 e, float d, RotateMode m) { return RotateTween(t, true, e, d, m); }

Tweener Tween::AnchorPos(RectTransform* rt, Vector2 end, float d) {
    return MakeValue<Vector2>([rt] { return rt->anchoredPosition(); }, [rt](Vector2 v) { rt->SetAnchoredPosition(v); },
                              end, d, rt, rt, rt ? &rt->gameObject() : nullptr);
}
Tweener Tween::Color(Graphic* g, engine::Color end, float d) {
    return MakeValue<engine::Color>([g] { return g->color; }, [g](engine::Color c) { g->color = c; }, end, d, g, g,
                                    g ? &g->gameObject() : nullptr);
}
Tweener Tween::Fade(CanvasGroup* cg, float end, float d) {
    return MakeValue<float>([cg] { return cg->alpha; }, [cg](float a) { cg->alpha = a; }, end, d, cg, cg,
                            cg ? &cg->gameObject() : nullptr);
}
Tweener Tween::Fade(Graphic* g, float end, float d) {
    // Only alpha is read and written, so colour changes made elsewhere during the fade are kept.
    return MakeValue<float>([g] { return g->color.a; }, [g](float a) { g->color.a = a; }, end, d, g, g,
                            g ? &g->gameObject() : nullptr);
}
Tweener Tween::FillAmount(Image* img, float end, float d) {
    return MakeValue<float>([img] { return img->fillAmount(); }, [img](float v) { img->SetFillAmount(v); }, end, d,
                            img, img, img ? &img->gameObject() : nullptr);
}
Tweener Tween::FieldOfView(Camera* cam, float end, float d) {
    return MakeValue<float>([cam] { return cam->fieldOfView; }, [cam](float v) { cam->fieldOfView = v; }, end, d, cam,
                            cam, cam ? &cam->gameObject() : nullptr);
}

Tweener Tween::PunchPosition(Transform& t, Vector3 p, float d, int v, float e) { return Punch(t, TransformChannel::Position, p, d, v, e); }
Tweener Tween::PunchScale(Transform& t, Vector3 p, float d, int v, float e) { return Punch(t, TransformChannel::Scale, p, d, v, e); }
Tweener Tween::PunchRotation(Transform& t, Vector3 p, float d, int v, float e) { return Punch(t, TransformChannel::Rotation, p, d, v, e); }
Tweener Tween::ShakePosition(Transform& t, float d, Vector3 s, int v) { return Shake(t, TransformChannel::Position, d, s, v); }
Tweener Tween::ShakeRotation(Transform& t, float d, Vector3 s, int v) { return Shake(t, TransformChannel::Rotation, d, s, v); }
Tweener Tween::ShakeScale(Transform& t, float d, Vector3 s, int v) { return Shake(t, TransformChannel::Scale, d, s, v); }

int Tween::Kill(TweenKey k, bool complete) { return KillMatching(k, true, complete); }
// Matches ids alone, whereas Kill also matches targets and owners.
int Tween::KillById(TweenKey id, bool complete) { return KillMatching(id, false, complete); }
int Tween::Complete(TweenKey k) { return KillMatching(k, true, true); }
int Tween::KillAll(bool complete) {
    TweenSystem& s = Sys();
    int n = 0;
    for (size_t i = 0; i < s.active.size(); ++i) {
        TweenData& d = *s.slots[s.active[i]];
        if (!d.alive) continue;
        Finish(d, complete);
        ++n;
    }
    return n;
}
bool Tween::IsTweening(TweenKey k) {
    TweenSystem& s = Sys();
    // Finished tweens stay listed until the next update, and those with a destroyed target stay
    // alive until stepped, so both are filtered out. Paused and delayed tweens count.
    for (uint32_t slot : s.active)
        if (Matches(*s.slots[slot], k, true) && !TargetGone(*s.slots[slot])) return true;
    return false;
}
int Tween::ActiveCount() {
    TweenSystem& s = Sys();
    int n = 0;
    for (uint32_t slot : s.active) n += s.slots[slot]->alive && !TargetGone(*s.slots[slot]);
    return n;
}

void Tween::UpdateAll(float scaled, float unscaled) {
    TweenSystem& s = Sys();
    // Tweens made by callbacks during this pass start with the next frame.
    size_t n = s.active.size();
    // Goes by index because callbacks can append to the list and move its storage.
    for (size_t i = 0; i < n; ++i) Step(*s.slots[s.active[i]], scaled, unscaled);
    // Slots are recycled only here, so a handle never sees a reused slot within one pass.
    size_t w = 0;
    // Covers the whole list, including tweens made during this pass, and keeps the survivors in
    // their order.
    for (size_t i = 0; i < s.active.size(); ++i) {
        const uint32_t slot = s.active[i];
        if (s.slots[slot]->alive) {
            s.active[w++] = slot;
        } else {
            TweenData& d = *s.slots[slot];
            // Resetting this too would let the slot's next tween reuse an old number and answer to
            // a stale handle.
            uint32_t gen = d.gen;
            // Releases what the closures and callbacks captured now, not when the slot is next
            // used.
            d = TweenData{};
            d.gen = gen;
            s.freeSlots.push_back(slot);
        }
    }
    s.active.resize(w);
}

}  // namespace engine
