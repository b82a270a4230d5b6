// Backpack: the lobby's gun chooser, a carousel of every gun level reached so far, centred on
// the player's gun; OK makes the gun at the centre the gun of the shooting game. Opened by the
// lobby's backpack button, which then calls UpdateSkin.
#pragma once
#include <map>
#include <vector>

#include "engine/core/Object.h"
#include "lobby/LobbyDialog.h"

namespace engine {
class RectTransform;
class Text;
class Transform;
}  // namespace engine
class ListScrollRect;
class ListToCenter;
class SkinTemplate;

class Backpack : public LobbyDialog {
    COMPONENT(Backpack)
public:
    engine::Ref<engine::Text> tx_SkinName, tx_SkinLevel;
    engine::Ref<ListScrollRect> mListView;
    engine::Ref<ListToCenter> sListToCenter;
    engine::Ref<engine::RectTransform> mGardeModel;
    std::vector<SkinTemplate*> lis_SkinTemplate;
    std::map<int, engine::Ref<engine::RectTransform>> mDic_MapGarde;
    // The gun at the centre; none until the carousel has reported one since it was opened.
    SkinTemplate* SelectTemplate = nullptr;

    void Awake() override;
    void UpdateSkin();
    engine::Transform* InstantiateItem(int modelIndex, int dataIndex);
    void UpdateItemInfo(int modelIndex, int dataIndex);
    void UpdateCenterItem(int modelIndex, int dataIndex);
    void OnClickOk();
    void OnClickClose();
};
