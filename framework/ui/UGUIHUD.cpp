/*
 * Projects Tager into the canvas on each FixedUpdate and places this element there. ShowChildren
 * switches only the children, so the element itself stays active and can bring them back later.
 */
#include "framework/ui/UGUIHUD.h"

#include "engine/core/Resources.h"
#include "engine/render/Camera.h"

using namespace engine;

REGISTER_COMPONENT(UGUIHUD);

RectTransform* UGUIHUD::CanvasRect() {
    if (!sCanvas) {
        SceneObject* canvas = SceneObject::Find("Canvas");
        sCanvas = canvas ? RectTransform::Of(canvas) : nullptr;
    }
    return sCanvas.get();
}

void UGUIHUD::SuperOnAwake() {
    Rect_HUDUI = RectTransform::Of(gameObject());
    CanvasRect();
}

void UGUIHUD::ShowChildren(bool show) {
    if (show) {
        // Only children recorded in mHidden return; those that were inactive before stay so. A
        // child destroyed meanwhile is skipped.
        for (auto& child : mHidden)
            if (child) child->SetActive(true);
        mHidden.clear();
        return;
    }
    // Repeated calls while hidden find no active child and so add no duplicates.
    for (auto& child : gameObject().children())
        if (child->activeSelf()) {
            child->SetActive(false);
            mHidden.emplace_back(child.get());
        }
}

void UGUIHUD::FixedUpdate() {
    if (!Tager || !Rect_HUDUI) return;
    Camera* cam = Camera::main();
    RectTransform* canvas = CanvasRect();
    if (!Tager->activeInHierarchy() || !cam || !canvas) return ShowChildren(false);
    Vector3 vp = cam->WorldToViewportPoint(Tager->transform().position());
    if (vp.z < 0) return ShowChildren(false);  // behind the camera the projection mirrors
    Vector2 size = canvas->size();
    // Viewport (0.5, 0.25) on a canvas of 1920 x 1080 gives (960, 270).
    ObjPos = {vp.x * size.x, vp.y * size.y};
    Rect_HUDUI->SetAnchoredPosition(ObjPos);
    ShowChildren(true);
}

void UGUIHUD::Deserialize(const nlohmann::json& f, TemplateContext& ctx) {
    Ref<UGUIHUD> self(this);
    if (f.contains("Tager"))
        ctx.Resolve(f["Tager"], [self](SceneObject* o) {
            if (self) self->Tager = o;
        });
}
