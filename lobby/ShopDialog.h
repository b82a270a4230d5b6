// ShopDialog: the lobby's shop. Its guns tab has a row per gun level (FirearmsItem): guns below
// the highest level reached are bought for silver, for gold or for a rewarded video and arrive
// on the board as gift boxes. Its privileges tab has a row per privilege level (PrivilegeItem):
// permanent upgrades of the income percentage and of the silver price discount.
// Opened by the lobby's shop button, which then calls UpdateFirearms.
#pragma once
#include <map>
#include <vector>

#include "engine/core/Object.h"
#include "lobby/LobbyDialog.h"

namespace engine {
class Button;
class SceneObject;
class Transform;
}  // namespace engine
class FirearmsItem;
class ListScrollRect;
class PrivilegeItem;
class PrivilegeTemplate;
class SkinTemplate;

class ShopDialog : public LobbyDialog {
    COMPONENT(ShopDialog)
public:
    engine::Ref<engine::SceneObject> obj_Firearms, obj_Privilege, obj_Left, obj_Right;
    engine::Ref<FirearmsItem> firearmsItem;
    engine::Ref<PrivilegeItem> privilegeItem;
    engine::Ref<ListScrollRect> C_firearms, C_privilege;
    std::vector<SkinTemplate*> lis_SkinTemplate;
    std::vector<PrivilegeTemplate*> lis_PrivilegeTemplate;

    void Awake() override;
    void UpdateFirearms();
    void UpdatePrivilege();
    void OnClickFirearms();
    void OnClickPrivilege();
    void OnClickClose();
    // Rows that can be bought now first, then the others, each in table order.
    void UpdatePrivilegeList();
    // After a purchase the rows re-sort at once; a second tap of a double tap would land on the
    // row that moved under it, so taps wait this long.
    static constexpr float kTapPauseSeconds = 0.3f;
    void OnPrivilegeBought();

    engine::Transform* InstantiateFirearmsItem(int modelIndex, int dataIndex);
    engine::Transform* InstantiatePrivilegeItem(int modelIndex, int dataIndex);
    void UpdateFirearmsItemInfo(int modelIndex, int dataIndex);
    void UpdatePrivilegeItemInfo(int modelIndex, int dataIndex);
    FirearmsItem* FirearmsRow(int modelIndex) const;

private:
    std::map<int, engine::Ref<FirearmsItem>> mDic_FirearmsItem;
    std::map<int, engine::Ref<PrivilegeItem>> mDic_PrivilegeItem;
};
