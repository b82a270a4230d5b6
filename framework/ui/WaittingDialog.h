// WaittingDialog: one modal waiting cover over everything, faded in and out on unscaled time.
//   WaittingDialog::Show();  ...  WaittingDialog::Hide();   // Hide destroys it after the fade
// A Show during the fade-out cancels the pending destruction.
#pragma once
#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"

class WaittingDialog : public engine::Component {
    COMPONENT(WaittingDialog)
public:
    static constexpr const char* kTemplate = "Prefabs/WaittingDialog";
    static inline engine::Ref<WaittingDialog> instance;
    engine::Ref<engine::CanvasGroup> mCanvasGroup;

    static void Show();
    static void Hide();
    void Destroy();

    void Awake() override;
    void OnDestroy() override { Destroy(); }

private:
    void FadeIn();
    void FadeOut();
};
