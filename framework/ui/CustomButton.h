// CustomButton: dims while pressed, fires onClick on a release inside, plays the click sound
// "2001" and asks for a light vibration on press and a medium one on click. Dragging off the
// button cancels the press visually; dragging back in presses again.
#pragma once
#include <functional>

#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

class CustomButton : public engine::Component,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler,
                     public engine::IBeginDragHandler,
                     public engine::IDragHandler,
                     public engine::IEndDragHandler {
    COMPONENT(CustomButton)
public:
    enum class Taptic { Light = 0, Medium = 1 };
    // How a vibration reaches the device; the application installs it (none: no vibration).
    static inline std::function<void(Taptic)> Vibrate;

    std::function<void()> onClick;
    bool NeedClickUpSound = true;
    engine::Ref<engine::CanvasGroup> mCanvasGroup;
    bool mTouched = false;

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnBeginDrag(engine::PointerEventData&) override {}
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData&) override {}
    void Start() override;
    void OnEnable() override;
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;

private:
    void Press();
    void Release();
    void FadeTo(float alpha);
    engine::CanvasGroup* Group();
};
