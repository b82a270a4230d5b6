// GodGauge: the god gauge the campaign and Hell displays share: the filled button image
// "btn_god", its percentage text "tx_jd" and the glow "gunGod" of a full gauge. The god group,
// shown or hidden with the gun, is the parent of the button's parent.
//   mGauge.Find(root);  mGauge.TweenTo(score, 1.0f, this);  mGauge.ShowGlow(score >= 1);
#pragma once
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace engine {
class Image;
class ParticleSystem;
class SceneObject;
class Text;
}  // namespace engine

struct GodGauge {
    engine::Ref<engine::Image> fill;
    engine::Ref<engine::Text> percent;
    engine::Ref<engine::ParticleSystem> glow;

    // Finds the three under root; the image becomes a filled one (templates cannot name the type).
    void Find(engine::SceneObject* root);
    // The fill at once, with its whole percentage ("99%").
    void Set(float value);
    float Value() const;
    // Tweens the fill from where it stands to `to`, the percentage following. The tween ends with
    // `owner`; tagged with the image, it is killed by the next tagged one.
    engine::Tweener TweenTo(float to, float seconds, const engine::Object* owner, bool tagged = true);
    void KillTweens();
    // The gauge at `score` (1 or more is full and glows): tweened over 1 s, else at once. The
    // tween ends with `owner`.
    void Show(float score, bool tween, const engine::Object* owner);
    void ShowGlow(bool on);
    void ShowGroup(bool on);
};

// A spent bullet: the count text punched to 1.2 and back over 0.2 s.
void PunchCount(engine::Text* count);
