// Ease curves for tweens: t in 0..1 to eased progress (Back and Elastic overshoot 0..1).
#pragma once

namespace engine {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

float EaseEvaluate(Ease ease, float t);
// "OutQuad" -> Ease::OutQuad; `fallback` when unknown.
Ease EaseFromName(const char* name, Ease fallback = Ease::OutQuad);

}  // namespace engine
