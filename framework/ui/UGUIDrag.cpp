/*
 * Passes pointer events on as callbacks in the parent's local coordinates. Start fetches the
 * rectangle and the UGUIEvent, then subscribes the handlers that OnDestroy removes again.
 * PointerDown stores DownPos in screen units for PointerClick to compare with; BeginDragUI stores
 * StartPos in local units, and DragUI moves it on with each event.
 */
#include "framework/ui/UGUIDrag.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

using namespace engine;

REGISTER_COMPONENT(UGUIDrag);

Canvas* UGUIDrag::FindCanvas() {
    if (!TheCanvas) {
        SceneObject* root = SceneObject::Find("Canvas");
        TheCanvas = root ? root->GetComponent<Canvas>() : nullptr;
        if (!TheCanvas) Log::Error("UGUIDrag: no scene object \"Canvas\" with a canvas");
    }
    return TheCanvas.get();
}

// Returns pos unconverted when there is no parent rectangle or the conversion fails, so callers
// get a usable value but cannot tell the two cases apart.
Vector2 UGUIDrag::PositionConvert(Transform& tran, Vector2 pos) {
    Canvas* canvas = FindCanvas();
    Camera* cam = canvas ? canvas->eventCamera() : nullptr;
    RectTransform* parent = tran.gameObject().parent() ? RectTransform::Of(tran.gameObject().parent()) : nullptr;
    Vector2 local;
    if (!parent || !RectTransformUtility::ScreenPointToLocalPointInRectangle(*parent, pos, cam, local)) return pos;
    return local;
}

void UGUIDrag::Start() {
    FindCanvas();
    RectSelf = RectTransform::Of(gameObject());
    UIDrag = GetComponent<UGUIEvent>();
    if (!UIDrag) {
        Log::Error(Str("UGUIDrag on \"", gameObject().name, "\" needs a UGUIEvent on the same object"));
        return;
    }
    Subscribe(true);
}

void UGUIDrag::OnDestroy() {
    // UIDrag is empty when Start found no UGUIEvent or when that component is already gone; there
    // is nothing to unsubscribe from then.
    if (UIDrag) Subscribe(false);
}

void UGUIDrag::Subscribe(bool on) {
    struct Slot {
        UGUIEvent::EventParam<PointerEventData> UGUIEvent::*event;
        void (UGUIDrag::*method)(PointerEventData&);
    };
    // Release (pointer up), not the end of a drag, ends it.
    static const Slot kSlots[] = {{&UGUIEvent::onBeginDrag, &UGUIDrag::BeginDragUI},
                                  {&UGUIEvent::onDrag, &UGUIDrag::DragUI},
                                  {&UGUIEvent::onPointerUp, &UGUIDrag::EndDragUI},
                                  {&UGUIEvent::onPointerDown, &UGUIDrag::PointerDown},
                                  {&UGUIEvent::onPointerClick, &UGUIDrag::PointerClick}};
    // One table serves both directions, so a handler added here is also removed on destruction.
    for (const Slot& s : kSlots) {
        auto& event = UIDrag.get()->*s.event;
        if (on)
            event += Listener(this, s.method);
        else
            event -= Listener(this, s.method);
    }
}

void UGUIDrag::PointerDown(PointerEventData& e) {
    DownPos = e.position;
    if (Event_PointerDown) Event_PointerDown(RectSelf.get(), Local(e));
}

void UGUIDrag::PointerClick(PointerEventData& e) {
    // The limit is a squared length, so it stands for a distance of 1e-5: a move of one unit gives
    // 1 and is no click.
    if ((e.position - DownPos).sqrMagnitude() < 1e-10f && Event_Click) Event_Click(RectSelf.get());
}

void UGUIDrag::BeginDragUI(PointerEventData& e) {
    StartPos = Local(e);
    if (Event_BeginDraging) Event_BeginDraging(RectSelf.get(), StartPos);
}

void UGUIDrag::DragUI(PointerEventData& e) {
    Vector2 local = Local(e);
    Vector2 delta = local - StartPos;
    // Moving the start along makes delta the step since the last event: x of 10, 14 and 15 gives 4
    // and then 1, where a fixed start would give 4 and then 5.
    StartPos = local;
    // The rectangle moves before the callbacks run, so listeners that read its position see the
    // new one.
    if (isCanDrag && RectSelf) RectSelf->SetAnchoredPosition(RectSelf->anchoredPosition() + delta);
    if (Event_Draging3Param) Event_Draging3Param(RectSelf.get(), local, delta);
    if (Event_Draging) Event_Draging(RectSelf.get(), local);
}

void UGUIDrag::EndDragUI(PointerEventData& e) {
    if (Event_DragEnd) Event_DragEnd(RectSelf.get(), Local(e));
}
