// The try-a-gun and try-a-mode offers of the game scene's trial decision (GameScene::RandomTryUse).
// ProbationPanel: a rewarded video lends a gun the player does not own for a round; a gun bought
// with videos counts the video and, once paid off, becomes the player's own.
// ProbationBPanel: Bounty mode at once, free or after a rewarded video.
// Each closes itself: ED_OnClickProbationClose, then its "close" clip, whose event
// "DirectDestroy" destroys the panel.
//   offer->ED_UpdateWeaponModel += ED_Void::Listener(scene, &GameScene::OnProbationPanel);
#pragma once
#include "engine/core/Object.h"
#include "framework/EventDelegates.h"
#include "framework/ui/EffectWidget.h"
#include "panels/RewardedVideo.h"

namespace engine {
class Animator;
class Button;
class Image;
}  // namespace engine
class ModeTemplate;
class SkinTemplate;

// What both offers share: the close, once, through their clip.
class ProbationOffer : public EffectWidget {
public:
    ED_Void ED_OnClickProbationClose;  // raised whenever the offer closes
    bool isClosing() const { return mIsClosing; }
    void ClosePanel();

protected:
    // Takes the animator and lets the clip's "DirectDestroy" event destroy the panel.
    void SetUpClose();
    RewardedVideo mVideo;

private:
    engine::Ref<engine::Animator> An_ProbationPanel;
    bool mIsClosing = false;
};

class ProbationPanel : public ProbationOffer {
    COMPONENT(ProbationPanel)
public:
    SkinTemplate* ProbationTemp = nullptr;  // set by the opener
    ED_Void ED_UpdateWeaponModel;           // the offered gun is now in force

    void PlayAds();
    void GetRaw();
    // One more video watched toward a video gun; true when that pays for it.
    static bool CountVideo(const std::string& key);
    void NoUse();

    void SuperOnAwake() override;
    void SuperOnStart() override;

private:
    engine::Ref<engine::Image> sp_Icon;
};

class ProbationBPanel : public ProbationOffer {
    COMPONENT(ProbationBPanel)
public:
    bool IsFree = false;                             // set by the opener
    ED_2Param<ModeTemplate*, int> ED_OnClickSelect;  // always from 2
    ModeTemplate* SelectTemplate = nullptr;          // Bounty mode, row "1002"

    void PlayAds();
    void GetRaw();
    void NoUse();

    void SuperOnAwake() override;
    void SuperOnStart() override;

private:
    engine::Ref<engine::Button> Btn_free, Btn_ads;
    bool isClick = false;
};
