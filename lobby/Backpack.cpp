/*
 * Filters the skin table to the levels the player has reached and feeds the result to a recycling
 * carousel. The carousel calls back with two indexes: modelIndex names a cloned view in
 * mDic_MapGarde, dataIndex a row in lis_SkinTemplate. UpdateCenterItem turns the centred row into
 * SelectTemplate, which OnClickOk stores as the player's model before closing. The callbacks must
 * be attached before the first UpdateSkin, which makes the list lay itself out.
 */
#include "lobby/Backpack.h"

#include <string>

#include "archive/GameArchives.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/CloneRow.h"
#include "framework/QelUtils.h"
#include "framework/ZebTools.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "framework/ui/ListScrollRect.h"
#include "framework/ui/ListToCenter.h"
#include "lobby/ParkingController.h"
#include "lobby/ParkingPlayerPrefs.h"

using namespace engine;

REGISTER_COMPONENT(Backpack);

void Backpack::Awake() {
    LobbyDialog::Awake();
    SceneObject* root = &gameObject();
    tx_SkinName = QelUtils::FindComponent<Text>(root, "tx_SkinName");
    tx_SkinLevel = QelUtils::FindComponent<Text>(root, "tx_SkinLevel");
    mListView = QelUtils::FindComponent<ListScrollRect>(root, "Content");
    sListToCenter = QelUtils::FindComponent<ListToCenter>(root, "Scroll");
    mGardeModel = QelUtils::FindComponent<RectTransform>(root, "GardeModel");
    Wire("btn_ok", [this] { OnClickOk(); });
    Wire("btn_close", [this] { OnClickClose(); });
    RegisterMethod("UpdateSkin", &Backpack::UpdateSkin);
    ListScrollRect* list = mListView.get();
    // The buttons are wired before this return, so a dialog without its carousel can still be
    // closed.
    if (!list || !mGardeModel) {
        Log::Error("Backpack: the template has no carousel \"Content\" or item \"GardeModel\"");
        return;
    }
    list->ED_UpdateItem += ListScrollRect::EventUpdateItem::Listener(this, &Backpack::UpdateItemInfo);
    list->ED_CenterItem += ListScrollRect::EventUpdateItem::Listener(this, &Backpack::UpdateCenterItem);
    list->InitViewTran([this](int m, int d) { return InstantiateItem(m, d); });
    UpdateSkin();
}

// Starts from an empty list, so repeated calls do not double the rows. The centre is an index into
// the filtered list, not a level: with levels 1 to 4 in order and 3 the highest reached, a level 3
// gun gives centre 2. If no row matches the player's model, the centre stays 0.
void Backpack::UpdateSkin() {
    lis_SkinTemplate.clear();
    const int highest = Parking::ParkingPlayerPrefs::GetUnlockedPlaneLevel();
    int centre = 0;
    for (SkinTemplate* row : SkinTemplate::Lis()) {
        if (row->Level > highest) continue;
        if (row->key == GameArchives::PlayerModel()) centre = static_cast<int>(lis_SkinTemplate.size());
        lis_SkinTemplate.push_back(row);
    }
    // The carousel reports its centre again for this opening; until it does OK waits.
    SelectTemplate = nullptr;
    ListScrollRect* list = mListView.get();
    if (!list) return;
    list->CenterDataIndex = -1;
    list->ListViewTranCount(static_cast<int>(lis_SkinTemplate.size()));
    list->UpdateShow();
    if (ListToCenter* snap = sListToCenter.get()) snap->SetTargetPos(centre);
}

// Clones the template item under the list and files the clone by modelIndex, which UpdateItemInfo
// and UpdateCenterItem look up later.
Transform* Backpack::InstantiateItem(int modelIndex, int) {
    RectTransform* model = mGardeModel.get();
    ListScrollRect* list = mListView.get();
    if (!model || !list) return nullptr;
    SceneObject* view = QelUtils::CloneRow(model->gameObject(), &list->gameObject());
    view->SetActive(true);
    mDic_MapGarde[modelIndex] = RectTransform::Of(view);
    return &view->transform();
}

// A view is reused for different rows, so its icon is set afresh from dataIndex. Unknown views and
// indexes outside the current list are ignored.
void Backpack::UpdateItemInfo(int modelIndex, int dataIndex) {
    auto it = mDic_MapGarde.find(modelIndex);
    if (it == mDic_MapGarde.end() || !it->second || dataIndex < 0 || dataIndex >= static_cast<int>(lis_SkinTemplate.size()))
        return;
    SetGameSprite(QelUtils::FindComponent<Image>(&it->second->gameObject(), "icon"),
                  lis_SkinTemplate[static_cast<size_t>(dataIndex)]->SkinIcon);
}

void Backpack::UpdateCenterItem(int modelIndex, int dataIndex) {
    if (!mDic_MapGarde.count(modelIndex) || dataIndex < 0 || dataIndex >= static_cast<int>(lis_SkinTemplate.size()))
        return;
    SkinTemplate* row = lis_SkinTemplate[static_cast<size_t>(dataIndex)];
    ZebTools::SetText(tx_SkinLevel.get(), "lv." + std::to_string(row->Level));
    ZebTools::SetText(tx_SkinName.get(), StringTemplate::TextOf(row->SkinName));
    SelectTemplate = row;
}

void Backpack::OnClickOk() {
    if (isClick) return;
    if (!SelectTemplate) {
        Log::Info("Backpack: OK before the carousel has centred a gun does nothing");
        return;
    }
    Log::Info(Str("Backpack: gun ", SelectTemplate->key, " picked"));
    // The choice is stored before the lobby is told to refresh the gun in use.
    GameArchives::SetSelectModel(SelectTemplate->key);
    if (ParkingController* lobby = ParkingController::instance.get()) lobby->UpdateUseSkin();
    PlayClose();
}

void Backpack::OnClickClose() {
    if (!isClick) PlayClose();
}
