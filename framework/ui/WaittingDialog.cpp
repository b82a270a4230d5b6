/*
 * Keeps one cover at a time: Show fades in the existing one or instantiates the template, and
 * Awake records the instance and starts the first fade. Both fades use the canvas group as tween
 * id and kill the running one first, so the latest call wins.
 */
#include "framework/ui/WaittingDialog.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"
#include "framework/QelUtils.h"

using namespace engine;

REGISTER_COMPONENT(WaittingDialog);

void WaittingDialog::Show() {
    if (instance) return instance->FadeIn();
    SceneObject* obj = QelUtils::Instantiate(kTemplate);
    if (!obj) return;
    obj->AddComponent<WaittingDialog>();
}

void WaittingDialog::Hide() {
    if (instance) instance->FadeOut();
}

void WaittingDialog::Awake() {
    instance = this;
    mCanvasGroup = GetComponent<CanvasGroup>();
    if (!mCanvasGroup) mCanvasGroup = gameObject().AddComponent<CanvasGroup>();
    // Starts invisible so that the first fade-in begins at 0.
    mCanvasGroup->alpha = 0;
    FadeIn();
}

void WaittingDialog::FadeIn() {
    Tween::Kill(mCanvasGroup.get());
    Tween::Fade(mCanvasGroup.get(), 1.0f, 0.3f).SetUpdate(true).SetId(mCanvasGroup.get());
}

void WaittingDialog::FadeOut() {
    Tween::Kill(mCanvasGroup.get());
    // A Ref, since the object may be gone when the fade ends.
    Ref<SceneObject> obj(&gameObject());
    Tween::Fade(mCanvasGroup.get(), 0.0f, 0.3f).SetUpdate(true).SetId(mCanvasGroup.get()).OnComplete([obj] {
        if (obj) engine::Destroy(obj.get());
    });
}

void WaittingDialog::Destroy() {
    // Clears the entry only if it still points here, so a newer cover stays registered.
    if (instance.get() == this) instance = nullptr;
    if (mCanvasGroup) Tween::Kill(mCanvasGroup.get());
}
