// EasyTouch: a drag stub on a UGUIEvent object. It logs where the pointer is on begin drag,
// drag and end drag, and keeps the drag's start in its parent's rectangle; it moves nothing.
#pragma once
#include "engine/Engine.h"
#include "framework/ui/EffectWidget.h"

class UGUIEvent;

class EasyTouch : public EffectWidget {
    COMPONENT(EasyTouch)
public:
    engine::Ref<engine::RectTransform> Rect_Area;    // not read
    engine::Ref<engine::RectTransform> Rect_Rocker;  // not read

    void SuperOnAwake() override;
    void SuperOnStart() override {}
    void OnDestroy() override;

    engine::Vector2 startPos() const { return StartPos; }

private:
    void OnBeginDrag(engine::PointerEventData& e);
    void OnDrag(engine::PointerEventData& e);
    void OnEndDrag(engine::PointerEventData& e);
    void Subscribe(bool on);

    engine::Ref<engine::Canvas> TheCanvas;
    engine::Ref<UGUIEvent> sUGUIEvent;
    engine::Vector2 StartPos;
};
