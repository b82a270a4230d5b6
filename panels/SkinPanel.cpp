/*
 * Fills a scrolling list of guns from the skin table and, in SkinBtn, shows or hides a button by
 * level, language and platform. The list asks InstantiateItem for cells cloned from a hidden model
 * and UpdateItemInfo for the gun that a cell shows; mDic_CommodityItem ties the two together by
 * cell index. A choice goes from the cell through OnSelectSkin to the listeners, and the list is
 * then refreshed.
 */
#include "panels/SkinPanel.h"

#include "archive/GameArchives.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "framework/CloneRow.h"
#include "framework/QelUtils.h"
#include "framework/UGUIAtlas.h"
#include "framework/tables/SkinTemplate.h"
#include "framework/tables/StringTemplate.h"
#include "framework/ui/ListScrollRect.h"
#include "panels/GoldPanel.h"
#include "panels/GunCell.h"
#include "platform/GameApplication.h"

using namespace engine;

REGISTER_COMPONENT(SkinPanel);
REGISTER_COMPONENT(SkinBtn);

void SkinPanel::SuperOnAwake() {
    SceneObject* root = &gameObject();
    if (auto* close = QelUtils::FindComponent<Button>(root, "btn_close"))
        close->onClick += Event<>::Listener(this, &SkinPanel::OnClickClose);
    Model_Commodity = QelUtils::FindComponent<GunCell>(root, "commodity");
    if (GunCell* model = Model_Commodity.get()) {
        model->gameObject().SetActive(false);
    } else {
        Log::Error("SkinPanel: the template has no cell \"commodity\"");
    }
    sListScrollRect = QelUtils::FindComponent<ListScrollRect>(root, "Content");
    if (SceneObject* counters = QelUtils::FindGameObjectByNameInAllChildren(root, "counters")) {
        GoldPanel::Create(counters);
        GemPanel::Create(counters);
    }
    // Kept from the opening, so OnClickClose can tell whether the gun in use has changed.
    tempItemKey = GameArchives::PlayerModel();
}

void SkinPanel::SuperOnStart() {
    lis_SkinTemplate = SkinTemplate::Lis();
    ListScrollRect* list = sListScrollRect.get();
    if (!list) {
        Log::Error("SkinPanel: the template has no list \"Content\"");
        return;
    }
    // Subscribed before the cells are asked for, so updates raised during the build are heard too.
    list->ED_UpdateItem += ListScrollRect::EventUpdateItem::Listener(this, &SkinPanel::UpdateItemInfo);
    list->ListViewTranCount(static_cast<int>(lis_SkinTemplate.size()),
                            ListScrollRect::ItemFun(this, &SkinPanel::InstantiateItem));
}

Transform* SkinPanel::InstantiateItem(int modelIndex, int) {
    GunCell* model = Model_Commodity.get();
    ListScrollRect* list = sListScrollRect.get();
    if (!model || !list) return nullptr;
    // A clone is built afresh from the template: its labels and its "new" badge (a sprite named
    // by the string table, so it follows the language) are set on each.
    SceneObject* cell = QelUtils::CloneRow(model->gameObject(), &list->gameObject());
    if (auto* badge = QelUtils::FindComponent<Image>(cell, "new"))
        badge->sprite = UGUIAtlas::GetSprite(UGUIAtlas::AtlasType::Game, StringTemplate::TextOf("@1005"));
    cell->SetActive(true);
    auto* item = cell->GetComponent<GunCell>();
    // Cleared first, so this panel is the one listener, whatever the clone came with.
    item->ED_OnClickSelect.Clear();
    item->ED_OnClickSelect += ED_Void_S::Listener(this, &SkinPanel::OnSelectSkin);
    mDic_CommodityItem[modelIndex] = item;
    return &cell->transform();
}

// modelIndex names a cell, dataIndex a row of the table. Cell 2 told to show row 9 gets
// lis_SkinTemplate[9]; with 9 guns the rows end at 8 and the call changes nothing.
void SkinPanel::UpdateItemInfo(int modelIndex, int dataIndex) {
    auto it = mDic_CommodityItem.find(modelIndex);
    GunCell* cell = it == mDic_CommodityItem.end() ? nullptr : it->second.get();
    if (cell && dataIndex >= 0 && dataIndex < static_cast<int>(lis_SkinTemplate.size()))
        cell->SetSkinData(lis_SkinTemplate[dataIndex]);
}

// Finds the gun only if an active cell holds it now; a gun without such a cell gives null.
GunCell* SkinPanel::CellOf(const std::string& key) const {
    for (auto& [index, ref] : mDic_CommodityItem)
        if (GunCell* cell = ref.get();
            cell && cell->gameObject().activeSelf() && cell->GetSkinData() && cell->GetSkinData()->key == key)
            return cell;
    return nullptr;
}

void SkinPanel::OnSelectSkin(std::string key) {
    if (ED_OnClickSelectSkin) ED_OnClickSelectSkin(key);
    // Refreshed after the listeners have run, so the cells can show the selection they made.
    if (ListScrollRect* list = sListScrollRect.get()) list->UpdateShow();
}

void SkinPanel::OnClickClose() {
    // Once: the scene fades the list out, and a second press must not close it again.
    if (mIsClosing) return;
    mIsClosing = true;
    if (ED_OnClickClose) ED_OnClickClose();
    const std::string& now = GameArchives::PlayerModel();
    if (now != tempItemKey)
        if (GameApplication* app = GameApplication::Instance())
            app->EngineAnalyticsCustom("chooseGun", AnalyticsParams{{"key", now}});
}

void SkinBtn::Awake() {
    language = QelUtils::GetLanguage();
    UpdateBtn();
    // The repeat finds the method by this name. The first check has already run above, so the
    // button does not wait a second for its right state.
    RegisterMethod("UpdateBtn", &SkinBtn::UpdateBtn);
    InvokeRepeating("UpdateBtn", 1.0f, 1.0f);
}

void SkinBtn::UpdateBtn() {
    const bool anywhere = language != "chinese" && Application::platform() != RuntimePlatform::Android;
    // In Chinese or on Android the level must exceed kShowAboveLevel, and a level equal to it
    // still hides the button; elsewhere it shows at any level.
    const bool shown = anywhere || GameArchives::LevelIndex() > kShowAboveLevel;
    // Hidden through its group, not by deactivating: an inactive object would stop this check.
    CanvasGroup* group = GetComponent<CanvasGroup>();
    if (!group) group = gameObject().AddComponent<CanvasGroup>();
    group->alpha = shown ? 1.0f : 0.0f;
    group->blocksRaycasts = group->interactable = shown;
}

bool SkinBtn::IsShown() const {
    const CanvasGroup* group = GetComponent<CanvasGroup>();
    // No group means nothing has hidden the button through one, so it counts as shown.
    return !group || group->alpha > 0;
}
