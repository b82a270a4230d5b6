/*
 * Shows two scrolling lists, guns and privileges, one page at a time. Awake collects the
 * template's parts, fills one data vector per list and gives each list its row count with a
 * factory for row views. A list then speaks in two indexes: the model index names a row view,
 * which the factory stored in a map, and the data index names an entry of the data vector. The
 * ED_UpdateItem listeners join the two by handing the entry to the view. The privilege vector must
 * be in its new order before its list is refreshed, because the listener reads it by position.
 */
#include "lobby/ShopDialog.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "framework/CloneRow.h"
#include "framework/QelUtils.h"
#include "framework/tables/PrivilegeTemplate.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/ui/ListScrollRect.h"
#include "lobby/FirearmsItem.h"
#include "lobby/PrivilegeItem.h"

using namespace engine;

REGISTER_COMPONENT(ShopDialog);

namespace {
void Show(const Ref<SceneObject>& obj, bool on) {
    if (SceneObject* o = obj.get()) o->SetActive(on);
}

// A new row view from the row template, under the list.
template <typename T>
T* MakeRow(const Ref<T>& model, const Ref<ListScrollRect>& list, const std::string& name) {
    // An empty reference gives null, which the factories pass on to the list as no row.
    if (!model || !list) return nullptr;
    SceneObject* view = QelUtils::CloneRow(model->gameObject(), &list->gameObject());
    view->name = name;
    // Switched on explicitly, so a template that is kept hidden still gives a visible row.
    view->SetActive(true);
    return view->template GetComponent<T>();
}
}  // namespace

void ShopDialog::Awake() {
    LobbyDialog::Awake();
    SceneObject* root = &gameObject();
    obj_Firearms = QelUtils::FindGameObjectByNameInAllChildren(root, "obj_Firearms");
    obj_Privilege = QelUtils::FindGameObjectByNameInAllChildren(root, "obj_Privilege");
    obj_Left = QelUtils::FindGameObjectByNameInAllChildren(root, "obj_Left");
    obj_Right = QelUtils::FindGameObjectByNameInAllChildren(root, "obj_Right");
    firearmsItem = QelUtils::FindComponent<FirearmsItem>(root, "FirearmsItem");
    privilegeItem = QelUtils::FindComponent<PrivilegeItem>(root, "PrivilegeItem");
    // Both pages name their list "Content", so each search starts at its own page; a search from
    // the root could not tell them apart.
    if (SceneObject* page = obj_Firearms.get()) C_firearms = QelUtils::FindComponent<ListScrollRect>(page, "Content");
    if (SceneObject* page = obj_Privilege.get()) C_privilege = QelUtils::FindComponent<ListScrollRect>(page, "Content");
    Wire("btn_firearms", [this] { OnClickFirearms(); });
    Wire("btn_privilege", [this] { OnClickPrivilege(); });
    Wire("btn_close", [this] { OnClickClose(); });
    RegisterMethod("UpdateFirearms", &ShopDialog::UpdateFirearms);
    // The buttons are wired above this check, so a shop without rows can still switch pages and be
    // closed.
    if (!C_firearms || !C_privilege || !firearmsItem || !privilegeItem) {
        Log::Error("ShopDialog: the template lacks a list \"Content\" or a row template; the shop shows no rows");
        return;
    }
    lis_SkinTemplate = SkinTemplate::Lis();
    // Filled before its size is taken below; an empty vector would give the privileges list a
    // count of zero.
    UpdatePrivilegeList();
    // Listening starts before the count is set, so an update raised while the list builds its rows
    // is not missed.
    C_firearms->ED_UpdateItem += ListScrollRect::EventUpdateItem::Listener(this, &ShopDialog::UpdateFirearmsItemInfo);
    C_firearms->ListViewTranCount(static_cast<int>(lis_SkinTemplate.size()),
                                  [this](int m, int d) { return InstantiateFirearmsItem(m, d); });
    C_privilege->ED_UpdateItem += ListScrollRect::EventUpdateItem::Listener(this, &ShopDialog::UpdatePrivilegeItemInfo);
    C_privilege->ListViewTranCount(static_cast<int>(lis_PrivilegeTemplate.size()),
                                   [this](int m, int d) { return InstantiatePrivilegeItem(m, d); });
}

void ShopDialog::UpdateFirearms() {
    if (ListScrollRect* list = C_firearms.get()) list->UpdateShow();
}

void ShopDialog::UpdatePrivilege() {
    // The order is rebuilt first, since refreshed rows read it by position. The guns are refreshed
    // too because a privilege can lower their silver price.
    UpdatePrivilegeList();
    UpdateFirearms();
    if (ListScrollRect* list = C_privilege.get()) list->UpdateShow();
}

void ShopDialog::OnPrivilegeBought() {
    UpdatePrivilege();
    // The pause covers each row in the map, not just the bought one, since another row may now sit
    // under the finger.
    for (auto& [index, row] : mDic_PrivilegeItem)
        if (PrivilegeItem* item = row.get()) item->IgnoreTapsFor(kTapPauseSeconds);
}

void ShopDialog::OnClickFirearms() {
    Show(obj_Left, true);
    Show(obj_Firearms, true);
    Show(obj_Right, false);
    Show(obj_Privilege, false);
    UpdateFirearms();
}

void ShopDialog::OnClickPrivilege() {
    Show(obj_Right, true);
    Show(obj_Privilege, true);
    Show(obj_Left, false);
    Show(obj_Firearms, false);
    // Sorts again on each visit, since what can be bought may have changed while the guns page was
    // in front.
    UpdatePrivilege();
}

void ShopDialog::OnClickClose() {
    if (!isClick) PlayClose();
}

void ShopDialog::UpdatePrivilegeList() {
    // Two passes keep table order inside each group without a sort: with rows A, B, C of which B
    // alone is buyable, the result is B, A, C. A row is taken by one pass or the other, so the
    // length stays that of the table and the count given to the list in Awake still holds.
    lis_PrivilegeTemplate.clear();
    const auto& rows = PrivilegeTemplate::Lis();
    for (PrivilegeTemplate* row : rows)
        if (PrivilegeItem::StateOf(*row) == PrivilegeItem::State::Buyable) lis_PrivilegeTemplate.push_back(row);
    for (PrivilegeTemplate* row : rows)
        if (PrivilegeItem::StateOf(*row) != PrivilegeItem::State::Buyable) lis_PrivilegeTemplate.push_back(row);
}

Transform* ShopDialog::InstantiateFirearmsItem(int modelIndex, int dataIndex) {
    FirearmsItem* row = MakeRow(firearmsItem, C_firearms, "FirearmsItem_" + std::to_string(dataIndex));
    if (!row) return nullptr;
    // Keyed by model index, which the update listeners look up; the name merely keeps the data
    // index the view was built with.
    mDic_FirearmsItem[modelIndex] = row;
    return &row->transform();
}

Transform* ShopDialog::InstantiatePrivilegeItem(int modelIndex, int dataIndex) {
    PrivilegeItem* row = MakeRow(privilegeItem, C_privilege, "PrivilegeItem_" + std::to_string(dataIndex));
    if (!row) return nullptr;
    row->ED_OnClickGold = ED_Void(this, &ShopDialog::OnPrivilegeBought);
    mDic_PrivilegeItem[modelIndex] = row;
    return &row->transform();
}

void ShopDialog::UpdateFirearmsItemInfo(int modelIndex, int dataIndex) {
    FirearmsItem* row = FirearmsRow(modelIndex);
    // With 8 entries, data indexes 0 to 7 fill the row, while 8 or -1 leaves it as it was.
    if (row && dataIndex >= 0 && dataIndex < static_cast<int>(lis_SkinTemplate.size()))
        row->SetSkinData(lis_SkinTemplate[static_cast<size_t>(dataIndex)]);
}

void ShopDialog::UpdatePrivilegeItemInfo(int modelIndex, int dataIndex) {
    // Looked up with find, because operator[] would add an empty entry for an unknown index.
    auto it = mDic_PrivilegeItem.find(modelIndex);
    if (it != mDic_PrivilegeItem.end() && it->second && dataIndex >= 0 &&
        dataIndex < static_cast<int>(lis_PrivilegeTemplate.size()))
        it->second->SetSkinData(lis_PrivilegeTemplate[static_cast<size_t>(dataIndex)]);
}

FirearmsItem* ShopDialog::FirearmsRow(int modelIndex) const {
    // Null stands both for a model index that was never built and for a view destroyed since, so
    // the caller needs one test.
    auto it = mDic_FirearmsItem.find(modelIndex);
    return it == mDic_FirearmsItem.end() ? nullptr : it->second.get();
}
