// EffectWidget: the base of every panel. It gives the panel a canvas group on its own object,
// the height of the root "Canvas" (the slide distance) and the shared blank cover "CutScreen",
// plus the open and close animations. Subclasses find their children and wire their buttons in
// SuperOnAwake and read what the opener configured in SuperOnStart.
// Every open animation turns touches off for its length and calls its callback with the panel
// at the end; the closes call theirs just before the object is destroyed. An animation kills
// the running ones of the same identity without completing them.
#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "framework/EventDelegates.h"

class EffectWidget : public engine::Component {
public:
    using Ease = engine::Ease;

    // Subclasses set up in SuperOnAwake and SuperOnStart.
    void Awake() final;
    void Start() final { SuperOnStart(); }
    virtual void SuperOnAwake() = 0;
    virtual void SuperOnStart() = 0;

    // Local position (0, H * StartPos, 0), H the height of the "Canvas" rectangle.
    void PlaceToSide(int StartPos = 0);
    void SetBlocksRaycasts(bool isOpen);

    template <typename T>
    void FadeIn(float duration = 0.3f, Ease ease = Ease::InOutSine, ED_1Param<T*> callback = {}, float delay = 0.0f) {
        FadeInCore(duration, ease, delay, Opened<T>(std::move(callback)));
    }
    template <typename T>
    void MoveInForUp(float duration = 0.3f, Ease ease = Ease::InOutSine, ED_1Param<T*> callback = {}, float delay = 0.0f) {
        MoveInCore(1, duration, ease, delay, Opened<T>(std::move(callback)));
    }
    template <typename T>
    void MoveInForDown(float duration = 0.3f, Ease ease = Ease::InOutSine, ED_1Param<T*> callback = {},
                       float delay = 0.0f) {
        MoveInCore(-1, duration, ease, delay, Opened<T>(std::move(callback)));
    }
    template <typename T>
    void BlankCutScreenIn(float duration = 0.3f, Ease ease = Ease::InOutSine, ED_1Param<T*> callback = {},
                          float delay = 0.0f) {
        BlankCutScreenInCore(duration, ease, delay, Opened<T>(std::move(callback)));
    }
    // The pop always lasts 0.17 s of game time after the delay; duration plays no part.
    template <typename T>
    void Popup(float duration = 0.06f, Ease ease = Ease::InOutSine, ED_1Param<T*> callback = {}, float delay = 0.0f) {
        PopupCore(ease, delay, Opened<T>(std::move(callback)));
    }

    void MoveOutToUpAndDestroy(ED_Void callback = {}, float duration = 0.3f, Ease ease = Ease::InOutSine,
                               float delay = 0.0f);
    void MoveOutToDownAndDestroy(ED_Void callback = {}, float duration = 0.3f, Ease ease = Ease::InOutSine,
                                 float delay = 0.0f);
    void FadeOutAndDestroy(ED_Void callback = {}, float duration = 0.3f, Ease ease = Ease::Linear);
    // The same fade, the panel kept (inactive) for a later open instead of destroyed.
    void FadeOutAndHide(ED_Void callback = {}, float duration = 0.3f, Ease ease = Ease::Linear);
    void BlankCutScreenDestroy(ED_Void callback = {}, float duration = 0.3f, Ease ease = Ease::Linear, float delay = 0.0f);
    void DirectDestroy();

    engine::CanvasGroup* canvasGroup() const { return mCanvasGroup.get(); }
    engine::CanvasGroup* cutScreen() const { return mCutScreen.get(); }

protected:
    engine::Ref<engine::CanvasGroup> mCanvasGroup;

private:
    using Done = std::function<void()>;
    // What a tween runs at its end; kept inside the tween, so an open or close without a
    // callback allocates nothing.
    using Finish = engine::TweenFunction<void()>;
    template <typename T>
    Done Opened(ED_1Param<T*> callback) {
        if (!callback) return {};
        engine::Ref<EffectWidget> self(this);
        return [self, callback]() mutable {
            if (auto* panel = dynamic_cast<T*>(self.get())) callback(panel);
        };
    }
    float CanvasHeight();
    // Raycasts back on, then the open callback.
    Finish FinishOpen(Done opened);
    // The close callback, then the object goes (or hides) if it is still there.
    Finish FinishClose(ED_Void callback, bool destroy = true);
    void FadeInCore(float duration, Ease ease, float delay, Done opened);
    void MoveInCore(int side, float duration, Ease ease, float delay, Done opened);
    void BlankCutScreenInCore(float duration, Ease ease, float delay, Done opened);
    void PopupCore(Ease ease, float delay, Done opened);
    void MoveOutCore(int side, ED_Void callback, float duration, Ease ease, float delay);
    void FadeOutCore(ED_Void callback, float duration, Ease ease, bool destroy);

    engine::Ref<engine::RectTransform> mCanvasScaler;
    engine::Ref<engine::CanvasGroup> mCutScreen;
};
