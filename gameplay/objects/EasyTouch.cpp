/*
 * Listens to the drag events of the UGUIEvent on its own object, from waking until it is
 * destroyed. Each event logs the pointer position, and the first one of a drag also updates
 * StartPos.
 */
#include "gameplay/objects/EasyTouch.h"

#include <cstdio>

#include "engine/ui/RectTransform.h"
#include "framework/ui/UGUIEvent.h"

using namespace engine;

REGISTER_COMPONENT(EasyTouch);

namespace {
using Listener = UGUIEvent::EventParam<PointerEventData>::Listener;

std::string ScreenText(Vector2 p) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f)", p.x, p.y);
    return buf;
}
}  // namespace

void EasyTouch::SuperOnAwake() {
    SceneObject* canvas = SceneObject::Find("Canvas");
    TheCanvas = canvas ? canvas->GetComponent<Canvas>() : nullptr;
    sUGUIEvent = GetComponent<UGUIEvent>();
    // Without an event source the component stays idle, and the later unsubscribe finds an empty
    // reference and returns.
    if (!sUGUIEvent) {
        Log::Warning(Str("EasyTouch on ", gameObject().Path(), ": no UGUIEvent to listen to"));
        return;
    }
    Subscribe(true);
}

void EasyTouch::OnDestroy() { Subscribe(false); }

void EasyTouch::Subscribe(bool on) {
    UGUIEvent* ev = sUGUIEvent.get();
    if (!ev) return;
    // Adding and removing build fresh listeners each time, so removal relies on two listeners with
    // the same object and method comparing equal.
    const Listener begin(this, &EasyTouch::OnBeginDrag), drag(this, &EasyTouch::OnDrag),
        end(this, &EasyTouch::OnEndDrag);
    if (on) {
        ev->onBeginDrag += begin;
        ev->onDrag += drag;
        ev->onEndDrag += end;
    } else {
        ev->onBeginDrag -= begin;
        ev->onDrag -= drag;
        ev->onEndDrag -= end;
    }
}

void EasyTouch::OnBeginDrag(PointerEventData& e) {
    Log::Info(ScreenText(e.position));
    SceneObject* parent = gameObject().parent();
    if (!parent) return;
    Canvas* canvas = TheCanvas.get();
    Vector2 local;
    // Converts the screen position into the parent's own coordinates. If the conversion fails,
    // StartPos keeps its value from the previous drag.
    if (RectTransformUtility::ScreenPointToLocalPointInRectangle(*RectTransform::Of(parent), e.position,
                                                                canvas ? canvas->eventCamera() : nullptr, local))
        StartPos = local;
}

void EasyTouch::OnDrag(PointerEventData& e) { Log::Info(ScreenText(e.position)); }

void EasyTouch::OnEndDrag(PointerEventData& e) { Log::Info(ScreenText(e.position)); }
