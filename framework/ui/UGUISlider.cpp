/*
 * Sizes a fill rectangle from Value on every Update, so setting Value directly or through TweenAdd
 * is enough to move the bar.
 */
#include "framework/ui/UGUISlider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Resources.h"
#include "engine/ui/JsonFields.h"

using namespace engine;

REGISTER_COMPONENT(UGUISlider);

// Only the upper end is limited: 30 of 120 at width 200 gives 50, and 150 of 120 gives the full
// 200.
float UGUISlider::FillWidth(float value, float maxValue, float fullWidth) {
    float v = std::min(value, maxValue);
    return maxValue > 1 ? v / maxValue * fullWidth : v * fullWidth;
}

void UGUISlider::Update() {
    if (!FillRect || !BackGroud) return;
    Vector2 full = BackGroud->size();
    // Axis 0 is the width and axis 1 the height, which follows the background unscaled.
    FillRect->SetSizeWithCurrentAnchors(0, FillWidth(Value, MaxValue, full.x));
    FillRect->SetSizeWithCurrentAnchors(1, full.y);
}

Tweener UGUISlider::TweenAdd(float value, ED_Void callback) {
    // A lower value tweens down over the same pace instead of getting a negative duration.
    float duration = std::fabs(value - Value) * 3.0f;
    Tweener t = Tween::To([this] { return Value; }, [this](float v) { Value = v; }, value, duration).SetTarget(this);
    if (callback) t.OnComplete([callback]() mutable { callback(); });
    return t;
}

void UGUISlider::Deserialize(const nlohmann::json& f, TemplateContext& ctx) {
    json_fields::Read(f, "Value", Value);
    json_fields::Read(f, "MaxValue", MaxValue);
    Ref<UGUISlider> self(this);
    auto rectOf = [self](Ref<RectTransform> UGUISlider::*field) {
        return [self, field](SceneObject* o) {
            // An unresolved object leaves the field as it was.
            if (self && o) self.get()->*field = RectTransform::Of(o);
        };
    };
    if (auto* p = json_fields::Find(f, "FillRect")) ctx.Resolve(*p, rectOf(&UGUISlider::FillRect));
    if (auto* p = json_fields::Find(f, "BackGroud")) ctx.Resolve(*p, rectOf(&UGUISlider::BackGroud));
}
