// UGUISlider: a bar whose fill width follows Value / MaxValue of the background's width
// (a MaxValue of 1 or less counts as 1). TweenAdd moves Value at a full bar per 3 s.
#pragma once
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "framework/EventDelegates.h"

class UGUISlider : public engine::Component {
    COMPONENT(UGUISlider)
public:
    engine::Ref<engine::RectTransform> FillRect;
    engine::Ref<engine::RectTransform> BackGroud;
    float Value = 1;
    float MaxValue = 1;

    // Tweens Value to `value` over |value - Value| x 3 s, then calls callback.
    engine::Tweener TweenAdd(float value, ED_Void callback = {});
    // The fill's width from Value, MaxValue and the background's width.
    static float FillWidth(float value, float maxValue, float fullWidth);

    void Update() override;
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;
};
