// UGUIDrag: turns the pointer events of the UGUIEvent on its object into drag callbacks in the
// parent's local UI coordinates, and moves its rectangle while dragged (when isCanDrag).
// A press and release that did not move raises Event_Click.
#pragma once
#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "framework/EventDelegates.h"
#include "framework/ui/UGUIEvent.h"

class UGUIDrag : public engine::Component {
    COMPONENT(UGUIDrag)
public:
    using RectTransform = engine::RectTransform;
    using Vector2 = engine::Vector2;

    bool isCanDrag = true;
    // The canvas of the scene object "Canvas", shared by all; looked up again once it is gone.
    static inline engine::Ref<engine::Canvas> TheCanvas;
    engine::Ref<RectTransform> RectSelf;
    engine::Ref<UGUIEvent> UIDrag;
    ED_2Param<RectTransform*, Vector2> Event_PointerDown;
    ED_2Param<RectTransform*, Vector2> Event_BeginDraging;
    ED_2Param<RectTransform*, Vector2> Event_Draging;
    ED_3Param<RectTransform*, Vector2, Vector2> Event_Draging3Param;
    ED_2Param<RectTransform*, Vector2> Event_DragEnd;
    ED_1Param<RectTransform*> Event_Click;
    Vector2 DownPos;
    Vector2 StartPos;

    // The screen point in the local coordinates of tran's parent rectangle.
    static Vector2 PositionConvert(engine::Transform& tran, Vector2 pos);
    static engine::Canvas* FindCanvas();

    void Start() override;
    void OnDestroy() override;

private:
    void PointerDown(engine::PointerEventData& e);
    void PointerClick(engine::PointerEventData& e);
    void BeginDragUI(engine::PointerEventData& e);
    void DragUI(engine::PointerEventData& e);
    void EndDragUI(engine::PointerEventData& e);
    Vector2 Local(const engine::PointerEventData& e) { return PositionConvert(transform(), e.position); }
    using Listener = UGUIEvent::EventParam<engine::PointerEventData>::Listener;
    void Subscribe(bool on);
};
