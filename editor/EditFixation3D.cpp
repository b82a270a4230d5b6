/*
 * Turns presses, drags and releases on one touch area into picks and stepped moves. A press clears
 * the collected travel, each drag event adds to it and raises IsDrag, and the release picks only
 * while that flag is down. SetSizeStart puts the marker back over the target after a pick and
 * after each drag event that has one.
 */
#include "editor/EditFixation3D.h"

#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/ui/JsonFields.h"
#include "framework/QelUtils.h"
#include "framework/ui/UGUIDrag.h"
#include "framework/ui/UGUIEvent.h"

using namespace engine;

REGISTER_COMPONENT(EditFixation3D);

void EditFixation3D::Deserialize(const nlohmann::json& f, TemplateContext&) { json_fields::Read(f, "Speed", Speed); }

void EditFixation3D::Awake() {
    SceneObject* root = &gameObject();
    if (auto* b = QelUtils::FindComponent<Button>(root, "OpenEditorLis")) b->onClick += ED_Void::Listener(this, &EditFixation3D::OpenEditorLis);
    if (SceneObject* move = QelUtils::FindGameObjectByNameInAllChildren(root, "Move")) {
        auto* relay = move->GetComponent<UGUIEvent>();
        if (!relay) relay = move->AddComponent<UGUIEvent>();
        // The handlers hold a Ref and test it, since an event may still come when this component
        // is gone.
        Ref<EditFixation3D> self(this);
        relay->onPointerDown += [self](PointerEventData&) { if (self) self->OnMoustDown(); };
        relay->onPointerUp += [self](PointerEventData& e) { if (self) self->OnMoustUp(e.position); };
        auto* drag = move->GetComponent<UGUIDrag>();
        if (!drag) drag = move->AddComponent<UGUIDrag>();
        drag->isCanDrag = false;
        drag->Event_Draging3Param += [self](RectTransform*, Vector2, Vector2 movement) {
            if (self) self->OnDraging(movement);
        };
    }
    sp_move = QelUtils::FindComponent<RectTransform>(root, "sp_move");
    if (SceneObject* canvas = SceneObject::Find("Canvas")) sCanvas = RectTransform::Of(canvas);
}

void EditFixation3D::OnMoustDown() { Offect = {0, 0}; }

void EditFixation3D::OnDraging(Vector2 movement) {
    Offect = Offect + movement;
    IsDrag = true;
    SceneObject* t = target.get();
    if (!t) return;
    // Zero counts as negative here, which is why movement is tested against 0 before each use.
    auto sign = [](float v) { return v > 0 ? 1.0f : -1.0f; };
    Vector2 step;
    // With Speed 0.1, two movements of 0.06 add up to 0.12: the object moves 0.1 and the rest is
    // dropped. The direction comes from the latest movement, not from the sum, and one event gives
    // at most one step per axis.
    if (std::fabs(Offect.x) > Speed) {
        if (movement.x != 0) step.x = Speed * sign(movement.x);
        Offect.x = 0;
    }
    if (std::fabs(Offect.y) > Speed) {
        if (movement.y != 0) step.y = Speed * sign(movement.y);
        Offect.y = 0;
    }
    t->transform().SetPosition(t->transform().position() + Vector3{step.x, step.y, 0});
    SetSizeStart();
    if (Event_DragSize) Event_DragSize();
}

void EditFixation3D::OnMoustUp(Vector2 screen) {
    if (!IsDrag) {
        Camera* cam = Camera::main();
        RaycastHit hit;
        if (cam && Physics::Raycast(cam->ScreenPointToRay(screen), hit, kRayLength, kPickMask) && hit.collider) {
            if (RectTransform* m = sp_move.get()) m->gameObject().SetActive(true);
            Transform* picked = hit.transform();
            target = picked ? &picked->gameObject() : nullptr;
            SetSizeStart();
            if (ED_OnMoustUp) ED_OnMoustUp(&hit.collider->gameObject());
        } else {
            target = nullptr;
            if (RectTransform* m = sp_move.get()) m->gameObject().SetActive(false);
            if (ED_OnMoustUp) ED_OnMoustUp(nullptr);
        }
    }
    IsDrag = false;
}

void EditFixation3D::SetSizeStart() {
    Camera* cam = Camera::main();
    SceneObject* t = target.get();
    RectTransform* canvas = sCanvas.get();
    if (!cam || !t || !canvas) return;
    // Viewport coordinates run from 0 to 1 across the view, so 0.5 and 0.25 on a canvas of 1080 by
    // 1920 become 540 and 480.
    const Vector3 v = cam->WorldToViewportPoint(t->transform().position());
    const Vector2 size = canvas->size();
    ObjPos = {v.x * size.x, v.y * size.y};
    if (RectTransform* m = sp_move.get()) m->SetAnchoredPosition(ObjPos);
}

void EditFixation3D::OpenEditorLis() {
    if (Event_Setting) Event_Setting();
}
