// The share-a-new-gun panel: opened once per gun when it is unlocked; sharing hands a
// picture of the gun to the platform's share sheet and opens the reward panel with 5 gems.
//   SharePanel::OpenSharePanel(*SkinTemplate::Tem("1003"));   // once ever per gun
#pragma once
#include <string>

#include "engine/core/Object.h"
#include "framework/ui/EffectWidget.h"

namespace engine {
class Image;
class SceneObject;
}  // namespace engine
class SkinTemplate;

class SharePanel : public EffectWidget {
    COMPONENT(SharePanel)
public:
    static constexpr int kShotWidth = 634;
    static constexpr int kShotHeight = 988;
    static constexpr int kShareGems = 5;

    // Set by the opener: the gun to show and share.
    const SkinTemplate* mSkinTemplate = nullptr;

    // Does nothing when "GA-Share-" + key is set; otherwise sets it, flushes and opens the panel.
    static void OpenSharePanel(const SkinTemplate& temp);

    void SuperOnAwake() override;
    void SuperOnStart() override;
    void OnClickShare();
    void OnClickNo();

private:
    engine::Ref<engine::Image> icon_gun;
    engine::Ref<engine::SceneObject> screenshot;
};
