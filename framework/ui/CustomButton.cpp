/*
 * Tracks a press through mTouched, which a click requires. Press and Release act only when that
 * flag changes, so repeated drag events start no new fade or vibration. Both go through FadeTo, on
 * a canvas group that Group finds or adds on first use.
 */
#include "framework/ui/CustomButton.h"

#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/JsonFields.h"
#include "framework/SampleSound2D.h"

using namespace engine;

REGISTER_COMPONENT(CustomButton);

void CustomButton::Deserialize(const nlohmann::json& fields, TemplateContext&) {
    json_fields::Read(fields, "NeedClickUpSound", NeedClickUpSound);
}

CanvasGroup* CustomButton::Group() {
    if (!mCanvasGroup) {
        mCanvasGroup = GetComponent<CanvasGroup>();
        if (!mCanvasGroup) mCanvasGroup = gameObject().AddComponent<CanvasGroup>();
    }
    return mCanvasGroup.get();
}

void CustomButton::Start() { Group(); }

// A button disabled while pressed would come back dimmed; this restores it, and does nothing when
// mTouched is false.
void CustomButton::OnEnable() { Release(); }

void CustomButton::FadeTo(float alpha) {
    CanvasGroup* group = Group();
    Tween::Kill(group);
    Tween::Fade(group, alpha, 0.1f).SetEase(Ease::Linear).SetUpdate(true).SetId(group);
}

void CustomButton::Press() {
    if (mTouched) return;
    FadeTo(0.3f);
    if (Vibrate) Vibrate(Taptic::Light);
    mTouched = true;
}

void CustomButton::Release() {
    if (!mTouched) return;
    FadeTo(1.0f);
    mTouched = false;
}

void CustomButton::OnPointerDown(PointerEventData&) { Press(); }

void CustomButton::OnDrag(PointerEventData& e) {
    SceneObject* pressed = e.pointerPress.get();
    // Walks up the parents, so a child under the pointer still counts as inside the button.
    for (SceneObject* o = e.pointerCurrentRaycast.gameObject.get(); o; o = o->parent())
        if (o == pressed) return Press();
    Release();
}

void CustomButton::OnPointerUp(PointerEventData&) {
    // False once the pointer was dragged off, so lifting outside neither clicks nor sounds.
    if (mTouched) {
        if (onClick) onClick();
        if (NeedClickUpSound) SampleSound2D::PlayEffect("2001");
        if (Vibrate) Vibrate(Taptic::Medium);
    }
    Release();
}
