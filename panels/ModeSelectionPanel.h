// ModeSelectionPanel: the mode carousel. One card per row of the mode table on a horizontal list
// that snaps the nearest card to the centre; under it the buttons that say how the centred mode
// is had (start, a campaign level to reach, gold, rewarded videos). The choice goes to the game
// scene through ED_OnClickSelect, which starts the mode and closes the carousel.
//   panel->ED_OnClickSelect += ED_2Param<ModeTemplate*, int>::Listener(scene, &GameScene::OnClickSelectModel);
// A guided opening (IsGuidance) centres the Hell card under a hint and leaves only it to press.
#pragma once
#include <map>
#include <vector>

#include "engine/core/Object.h"
#include "framework/EventDelegates.h"
#include "framework/ui/EffectWidget.h"
#include "panels/RewardedVideo.h"

namespace engine {
class Animator;
class Button;
class CanvasGroup;
class RectTransform;
class SceneObject;
class Text;
class Transform;
}  // namespace engine
class ListScrollRect;
class ListToCenter;
class ModeTemplate;

class ModeSelectionPanel : public EffectWidget {
    COMPONENT(ModeSelectionPanel)
public:
    static constexpr int kChooseDelayMs = 1000;
    static constexpr float kGuidanceDelay = 0.5f;
    static constexpr float kGuidanceFade = 0.7f;
    static constexpr int kLadderStep = 200;  // Bounty's gold price per start so far, for its first starts

    // How a mode is had, as the buttons under the carousel show it.
    struct Offer {
        bool level = false, start = false, gold = false, ads = false;
        int goldPrice = 0;      // what the gold button takes
        int videos = 0;         // rewarded videos needed
        bool freeText = false;  // the gold button reads "@1037" instead of a price
    };
    // The offer for a mode row with `opened` Bounty starts so far and the campaign level.
    static Offer OfferFor(const ModeTemplate& row, int opened, int level);

    // Set by the opener.
    bool IsGuidance = false;
    ED_2Param<ModeTemplate*, int> ED_OnClickSelect;  // raised with the row and where it came from
    ED_1Param<ModeTemplate*> ED_OnClickCenter;
    ED_Void ED_OnClickClose;

    ModeTemplate* selected() const { return SelectTemplate; }
    bool isSelecting() const { return IsSelect; }

    void OnClickModel(ModeTemplate* mode, engine::RectTransform* card);
    void OnClickStart();
    void OnClickGold();
    void OnClickAds();
    void OnClickLevel();
    void OnClickClose();
    void GetRaw();

    void SuperOnAwake() override;
    void SuperOnStart() override;
    void OnDestroy() override;

private:
    engine::Transform* InstantiateItem(int modelIndex, int dataIndex);
    void UpdateItemInfo(int modelIndex, int dataIndex);
    void UpdateCenterItem(int modelIndex, int dataIndex);
    void PlayAds();
    void Choose();
    void DoCallback();
    void OpenGuidancePanel();
    void Two();
    engine::Animator* CardAnimator(engine::RectTransform* card, const ModeTemplate& mode) const;
    int VideosWatched(const ModeTemplate& mode) const;

    std::vector<ModeTemplate*> lis_ModeTemplate;
    std::map<int, engine::Ref<engine::RectTransform>> mDic_MapGarde;
    ModeTemplate* SelectTemplate = nullptr;
    ModeTemplate* ClickTemplate = nullptr;
    engine::Ref<engine::Animator> An_Btn;
    bool IsSelect = false;
    bool mIsClosing = false;
    int mGoldDue = 0;  // the gold price of the choice under way, taken when it starts the mode
    int GuidanceModelIndex = -1;
    int GuidanceDataIndex = -1;
    RewardedVideo mVideo;

    engine::Ref<ListToCenter> sListToCenter;
    engine::Ref<ListScrollRect> sListScrollRect;
    engine::Ref<engine::RectTransform> GardeModel;
    engine::Ref<engine::Button> Btn_Close, Btn_Gold, Btn_Ads, Btn_Start, Btn_Level;
    engine::Ref<engine::Animator> layout;
    engine::Ref<engine::CanvasGroup> GuidancePanel;
    engine::Ref<engine::Text> tx_modelName, tx_level, tx_price, tx_gold;
    engine::Ref<engine::SceneObject> mask;
    engine::Ref<engine::SceneObject> tx_unlock;  // "Extra round", over the Bounty card's prices
};
