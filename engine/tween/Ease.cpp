/*
 * Maps a curve and a progress value to eased progress, and curve names to enum values. Progress is
 * clamped first, then a switch picks a formula. Most families define only the in curve, and Out
 * and InOut derive the other two by mirroring it, while Elastic and Bounce start from the out
 * curve and mirror that into the in curve. The name table follows the order of the enum, because
 * name lookup turns an index straight into a value.
 */
#include "engine/tween/Ease.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/core/Math.h"

namespace engine {
namespace {
constexpr float kPi = Mathf::PI;
constexpr float kBack = 1.70158f;

float OutBounce(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) { t -= 1.5f / 2.75f; return 7.5625f * t * t + 0.75f; }
    if (t < 2.5f / 2.75f) { t -= 2.25f / 2.75f; return 7.5625f * t * t + 0.9375f; }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
float OutElastic(float t) {
    // The ends are pinned because the formula alone gives about 1.0005 at t = 1.
    if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
    return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
}
// In-out from an in curve.
template <typename F>
float InOut(F in, float t) { return t < 0.5f ? in(t * 2) * 0.5f : 1 - in((1 - t) * 2) * 0.5f; }
template <typename F>
float Out(F in, float t) { return 1 - in(1 - t); }

float InSine(float t) { return 1 - std::cos(t * kPi / 2); }
float InQuad(float t) { return t * t; }
float InCubic(float t) { return t * t * t; }
float InQuart(float t) { return t * t * t * t; }
float InExpo(float t) { return t <= 0 ? 0.0f : std::pow(2.0f, 10 * (t - 1)); }
float InCirc(float t) { return 1 - std::sqrt(std::max(0.0f, 1 - t * t)); }
// Negative until t passes kBack / (kBack + 1), about 0.63, with a dip to roughly -0.1 near t =
// 0.42.
float InBack(float t) { return t * t * ((kBack + 1) * t - kBack); }
float InElastic(float t) { return 1 - OutElastic(1 - t); }
float InBounce(float t) { return 1 - OutBounce(1 - t); }

const char* const kNames[] = {"Linear", "InSine", "OutSine", "InOutSine", "InQuad", "OutQuad", "InOutQuad",
                              "InCubic", "OutCubic", "InOutCubic", "InQuart", "OutQuart", "InOutQuart", "InExpo",
                              "OutExpo", "InOutExpo", "InCirc", "OutCirc", "InOutCirc", "InBack", "OutBack",
                              "InOutBack", "InElastic", "OutElastic", "InOutElastic", "InBounce", "OutBounce",
                              "InOutBounce"};
// Catches a name missing or added, but not two names swapped, so keep both lists in the same
// order.
static_assert(std::size(kNames) == static_cast<size_t>(Ease::InOutBounce) + 1);
}  // namespace

float EaseEvaluate(Ease e, float t) {
    t = Mathf::Clamp01(t);
    switch (e) {
    case Ease::Linear: return t;
    case Ease::InSine: return InSine(t);
    case Ease::OutSine: return Out(InSine, t);
    case Ease::InOutSine: return InOut(InSine, t);
    case Ease::InQuad: return InQuad(t);
    case Ease::OutQuad: return Out(InQuad, t);
    case Ease::InOutQuad: return InOut(InQuad, t);
    case Ease::InCubic: return InCubic(t);
    case Ease::OutCubic: return Out(InCubic, t);
    case Ease::InOutCubic: return InOut(InCubic, t);
    case Ease::InQuart: return InQuart(t);
    case Ease::OutQuart: return Out(InQuart, t);
    case Ease::InOutQuart: return InOut(InQuart, t);
    case Ease::InExpo: return InExpo(t);
    case Ease::OutExpo: return t >= 1 ? 1.0f : Out(InExpo, t);
    case Ease::InOutExpo: return t >= 1 ? 1.0f : InOut(InExpo, t);
    case Ease::InCirc: return InCirc(t);
    case Ease::OutCirc: return Out(InCirc, t);
    case Ease::InOutCirc: return InOut(InCirc, t);
    case Ease::InBack: return InBack(t);
    case Ease::OutBack: return Out(InBack, t);
    case Ease::InOutBack: return InOut(InBack, t);
    case Ease::InElastic: return InElastic(t);
    case Ease::OutElastic: return OutElastic(t);
    case Ease::InOutElastic: return InOut(InElastic, t);
    case Ease::InBounce: return InBounce(t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return InOut(InBounce, t);
    }
    // Reached only by a value outside the enumerators, which then eases linearly.
    return t;
}

Ease EaseFromName(const char* name, Ease fallback) {
    for (size_t i = 0; i < std::size(kNames); ++i)
        if (name && std::strcmp(name, kNames[i]) == 0) return static_cast<Ease>(i);
    return fallback;
}

}  // namespace engine
