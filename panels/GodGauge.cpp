/*
 * Drives a fill image, its percentage text and a particle glow from one score. Find has to run
 * first: the other methods work through the references it stores and skip a widget that is not
 * there. Set writes fill and text at once, TweenTo repeats Set for each step of a tween, and Show
 * picks one of the two and then switches the glow.
 */
#include "panels/GodGauge.h"

#include "engine/core/SceneObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "panels/LevelStrip.h"

using namespace engine;

void GodGauge::Find(SceneObject* root) {
    fill = QelUtils::FindComponent<Image>(root, "btn_god");
    if (Image* g = fill.get()) g->type = ImageType::Filled;
    percent = QelUtils::FindComponent<Text>(root, "tx_jd");
    glow = QelUtils::FindComponent<ParticleSystem>(root, "gunGod");
}

void GodGauge::Set(float value) {
    Image* g = fill.get();
    if (g) g->SetFillAmount(value);
    // Without the image the text still works from the clamped value: 1.5 reads as 1.
    const float shown = g ? g->fillAmount() : Mathf::Clamp01(value);
    if (Text* t = percent.get()) t->SetText(LevelStrip::Percent(shown));
}

float GodGauge::Value() const {
    const Image* g = fill.get();
    return g ? g->fillAmount() : 0.0f;
}

Tweener GodGauge::TweenTo(float to, float seconds, const Object* owner, bool tagged) {
    // The fill and its text only: small enough to sit in the tween.
    Tweener t = Tween::Value(Value(), to, seconds, [fill = fill, percent = percent](float v) {
                    GodGauge{fill, percent, {}}.Set(v);
                }).SetTarget(owner);
    // The image serves as the tween's id, the one KillTweens looks up; an untagged tween is out of
    // its reach.
    if (tagged && fill) t.SetId(fill.get());
    return t;
}

void GodGauge::KillTweens() {
    if (Image* g = fill.get()) Tween::KillById(g);
}

void GodGauge::Show(float score, bool tween, const Object* owner) {
    if (tween && fill) {
        KillTweens();
        TweenTo(score, 1.0f, owner);
    } else {
        Set(score);
    }
    // The glow goes by the target, so in a tween to 1 it lights before the fill arrives.
    ShowGlow(score >= 1);
}

void GodGauge::ShowGlow(bool on) {
    if (ParticleSystem* fx = glow.get()) fx->gameObject().SetActive(on);
}

void GodGauge::ShowGroup(bool on) {
    Image* g = fill.get();
    SceneObject* parent = g ? g->gameObject().parent() : nullptr;
    if (SceneObject* group = parent ? parent->parent() : nullptr) group->SetActive(on);
}

void PunchCount(Text* count) {
    if (!count) return;
    Tween::Scale(count->transform(), 1.2f, 0.1f).OnComplete([ref = Ref<Text>(count)] {
        if (Text* label = ref.get()) Tween::Scale(label->transform(), 1.0f, 0.1f);
    });
}
