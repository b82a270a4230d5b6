// SkinPanel: the gun list, one gun shop cell (a GunCell) per row of the gun table, where the
// player buys guns and picks the gun to play with. The game scene opens it from the home menu's
// gun button and closes it on ED_OnClickClose.
//   list->ED_OnClickSelectSkin += ED_Void_S::Listener(scene, &GameScene::OnClickSelectSkin);
// SkinBtn: shows or hides the button it sits on by the campaign level, checked every second
// (outside Chinese and off Android it always shows).
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "framework/EventDelegates.h"
#include "framework/ui/EffectWidget.h"

namespace engine {
class Transform;
}
class GunCell;
class ListScrollRect;
class SkinTemplate;

class SkinPanel : public EffectWidget {
    COMPONENT(SkinPanel)
public:
    ED_Void_S ED_OnClickSelectSkin;
    ED_Void ED_OnClickClose;
    std::vector<SkinTemplate*> lis_SkinTemplate;

    void OnSelectSkin(std::string key);
    void OnClickClose();
    // The cell showing a gun, when its view is alive.
    GunCell* CellOf(const std::string& key) const;

    void SuperOnAwake() override;
    void SuperOnStart() override;

private:
    engine::Transform* InstantiateItem(int modelIndex, int dataIndex);
    void UpdateItemInfo(int modelIndex, int dataIndex);

    engine::Ref<GunCell> Model_Commodity;
    engine::Ref<ListScrollRect> sListScrollRect;
    std::map<int, engine::Ref<GunCell>> mDic_CommodityItem;
    std::string tempItemKey;
    bool mIsClosing = false;
};

class SkinBtn : public engine::Component {
    COMPONENT(SkinBtn)
public:
    static constexpr int kShowAboveLevel = 5;

    void UpdateBtn();
    bool IsShown() const;
    void Awake() override;

private:
    std::string language;
};
