/*
 * Runs the open and close animations of panels on top of the tween library. Awake collects the
 * canvas, the panel's canvas group and the shared cover, which the animations then rely on. An
 * open or close turns touches off, kills the earlier tween of its identity and starts a new one
 * that ends in FinishOpen or FinishClose. Fades, slides and pops use the canvas group as that
 * identity, the cover animations the panel's object, so the two kinds do not kill each other.
 */
#include "framework/ui/EffectWidget.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"
#include "framework/QelUtils.h"

using namespace engine;

namespace {
// The cover "CutScreen" below a canvas, searched once per canvas (so once per scene) instead of
// at every panel's wake: a list that wakes a panel per row (the editor's, with thousands of
// objects) made each wake a walk of the whole canvas. The answer is what the search gives,
// none included, and reads none once the cover is gone.
CanvasGroup* CutScreenBelow(SceneObject* canvas) {
    static Ref<SceneObject> searched;
    static Ref<CanvasGroup> cover;
    if (!canvas) return nullptr;
    // A failed search is remembered as well: a cover added later under the same canvas is not
    // found until the canvas changes.
    if (searched.get() != canvas) {
        searched = canvas;
        cover = QelUtils::FindComponent<CanvasGroup>(canvas, "CutScreen");
    }
    return cover.get();
}
}  // namespace

void EffectWidget::Awake() {
    SceneObject* canvas = SceneObject::Find("Canvas");
    mCanvasScaler = canvas ? RectTransform::Of(canvas) : nullptr;
    mCanvasGroup = GetComponent<CanvasGroup>();
    mCutScreen = CutScreenBelow(canvas);
    if (!mCanvasGroup) mCanvasGroup = gameObject().AddComponent<CanvasGroup>();
    // Comes before SuperOnAwake, so a subclass can still move the panel, and finds the group and
    // cover ready.
    transform().SetLocalPosition(Vector3::zero());
    SuperOnAwake();
}

// Without a "Canvas" the height is 0, so slides keep their timing and callbacks but cover no
// vertical distance.
float EffectWidget::CanvasHeight() {
    RectTransform* rt = mCanvasScaler.get();
    return rt ? rt->rect().height : 0.0f;
}

void EffectWidget::PlaceToSide(int StartPos) {
    // With a height of 1280, side 1 puts the panel at y = 1280, side -1 at y = -1280 and 0 in the
    // centre.
    transform().SetLocalPosition(Vector3(0, CanvasHeight() * static_cast<float>(StartPos), 0));
}

void EffectWidget::SetBlocksRaycasts(bool isOpen) {
    if (CanvasGroup* g = mCanvasGroup.get()) g->blocksRaycasts = isOpen;
}

EffectWidget::Finish EffectWidget::FinishOpen(Done opened) {
    // A Ref instead of a bare this, because the panel can be destroyed before the tween ends; then
    // neither the touches nor the callback are handled.
    Ref<EffectWidget> self(this);
    return [self, opened = std::move(opened)] {
        if (EffectWidget* w = self.get()) {
            w->SetBlocksRaycasts(true);
            if (opened) opened();
        }
    };
}

EffectWidget::Finish EffectWidget::FinishClose(ED_Void callback, bool destroy) {
    // Holds the object rather than the widget. The callback runs even if the object is already
    // gone, and may destroy it itself, so the Ref is read again only afterwards.
    Ref<SceneObject> obj(&gameObject());
    auto close = [destroy](SceneObject* o) {
        if (!o) return;
        if (destroy) Destroy(o);
        else o->SetActive(false);
    };
    if (!callback) return [obj, close] { close(obj.get()); };
    return [obj, close, callback]() mutable {
        callback();
        close(obj.get());
    };
}

void EffectWidget::FadeInCore(float duration, Ease ease, float delay, Done opened) {
    SetBlocksRaycasts(false);
    CanvasGroup* group = mCanvasGroup.get();
    group->alpha = 0.0f;
    // The killed tween never completes, so the callback of an interrupted open is lost; the new
    // tween's end is what turns touches back on.
    Tween::KillById(group);
    // Unscaled: slow motion does not slow a panel's fade-in.
    Tween::Fade(group, 1.0f, duration).SetEase(ease).SetDelay(delay).SetUpdate(true).SetId(group).OnComplete(
        FinishOpen(std::move(opened)));
}

void EffectWidget::MoveInCore(int side, float duration, Ease ease, float delay, Done opened) {
    // Jumps to the starting side even if the panel is already showing, then slides to the centre.
    // Alpha is left as it was.
    PlaceToSide(side);
    SetBlocksRaycasts(false);
    CanvasGroup* group = mCanvasGroup.get();
    Tween::KillById(group);
    Tween::LocalMove(transform(), Vector3::zero(), duration).SetEase(ease).SetDelay(delay).SetId(group).OnComplete(
        FinishOpen(std::move(opened)));
}

void EffectWidget::BlankCutScreenInCore(float duration, Ease ease, float delay, Done opened) {
    SetBlocksRaycasts(false);
    CanvasGroup* cover = mCutScreen.get();
    if (!cover) {
        Log::Error(Str(gameObject().name, ": the scene has no 'CutScreen' under 'Canvas'; opening without the cover"));
        // Finishes at once, before this method returns and without the delay, so the panel still
        // becomes touchable and its opener is still told.
        FinishOpen(std::move(opened))();
        return;
    }
    cover->alpha = 1.0f;
    Tween::KillById(&gameObject());
    Ref<CanvasGroup> coverRef(cover);
    Finish finish = FinishOpen(std::move(opened));
    // The cover starts opaque and clears to show the panel; it is switched off at the end, before
    // the open callback runs.
    Tween::Fade(cover, 0.0f, duration).SetEase(ease).SetDelay(delay).SetId(&gameObject()).OnComplete(
        [coverRef, finish] {
            if (CanvasGroup* c = coverRef.get()) c->gameObject().SetActive(false);
            finish();
        });
}

void EffectWidget::PopupCore(Ease ease, float delay, Done opened) {
    // Scale goes from 1.1 up to 1.2 in 0.07 s, then down to 1.0 in 0.1 s. Finish hangs on the
    // second step, so touches return only once the panel has settled.
    transform().SetLocalScale(Vector3::one() * 1.1f);
    SetBlocksRaycasts(false);
    CanvasGroup* group = mCanvasGroup.get();
    Tween::KillById(group);
    Ref<EffectWidget> self(this);
    Finish finish = FinishOpen(std::move(opened));
    Tween::Scale(transform(), 1.2f, 0.07f).SetEase(ease).SetDelay(delay).SetId(group).OnComplete([self, ease, finish] {
        if (EffectWidget* w = self.get()) Tween::Scale(w->transform(), 1.0f, 0.1f).SetEase(ease).OnComplete(finish);
    });
}

void EffectWidget::MoveOutCore(int side, ED_Void callback, float duration, Ease ease, float delay) {
    SetBlocksRaycasts(false);
    CanvasGroup* group = mCanvasGroup.get();
    Tween::KillById(group);
    // Starts from the present position and keeps x, so a panel caught halfway through opening
    // leaves from where it is.
    Vector3 end(transform().localPosition().x, CanvasHeight() * static_cast<float>(side), 0);
    Tween::LocalMove(transform(), end, duration).SetEase(ease).SetDelay(delay).SetId(group).OnComplete(
        FinishClose(std::move(callback)));
}

void EffectWidget::MoveOutToUpAndDestroy(ED_Void callback, float duration, Ease ease, float delay) {
    MoveOutCore(1, std::move(callback), duration, ease, delay);
}

void EffectWidget::MoveOutToDownAndDestroy(ED_Void callback, float duration, Ease ease, float delay) {
    MoveOutCore(-1, std::move(callback), duration, ease, delay);
}

void EffectWidget::FadeOutCore(ED_Void callback, float duration, Ease ease, bool destroy) {
    SetBlocksRaycasts(false);
    CanvasGroup* group = mCanvasGroup.get();
    // A fade-in cut short at, say, 0.4 jumps to full before fading out.
    group->alpha = 1.0f;
    Tween::KillById(group);
    Tween::Fade(group, 0.0f, duration).SetEase(ease).SetId(group).OnComplete(FinishClose(std::move(callback), destroy));
}

void EffectWidget::FadeOutAndDestroy(ED_Void callback, float duration, Ease ease) {
    FadeOutCore(std::move(callback), duration, ease, true);
}

// Leaves the panel inactive with alpha 0 and touches off. Of the opens, FadeIn is the one that
// raises the panel's alpha again; the others do not touch it.
void EffectWidget::FadeOutAndHide(ED_Void callback, float duration, Ease ease) {
    FadeOutCore(std::move(callback), duration, ease, false);
}

void EffectWidget::BlankCutScreenDestroy(ED_Void callback, float duration, Ease ease, float delay) {
    SetBlocksRaycasts(false);
    CanvasGroup* cover = mCutScreen.get();
    if (!cover) {
        Log::Error(Str(gameObject().name, ": the scene has no 'CutScreen' under 'Canvas'; closing without the cover"));
        FinishClose(std::move(callback))();
        return;
    }
    // Cleared before it is activated, so the cover cannot show opaque at the start. It ends active
    // and opaque, the state from which BlankCutScreenInCore fades.
    cover->alpha = 0.0f;
    cover->gameObject().SetActive(true);
    Tween::KillById(&gameObject());
    Tween::Fade(cover, 1.0f, duration).SetEase(ease).SetDelay(delay).SetId(&gameObject()).OnComplete(
        FinishClose(std::move(callback)));
}

// Skips both animation and callback; the check makes a call on an already destroyed panel do
// nothing.
void EffectWidget::DirectDestroy() {
    if (IsAlive()) Destroy(&gameObject());
}
