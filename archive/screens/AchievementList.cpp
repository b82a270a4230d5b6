/*
 * Fills a recycling list view with item views cloned from one hidden template. Bind has to come
 * first, as it stores the template and the list view that UpdateList needs. UpdateList takes the
 * current row order and passes its length on; the list view then asks for views through
 * InstantiateItem and has them filled through UpdateItemInfo. The two meet in a map from view
 * index to item, so one view can show different rows over time.
 */
#include "archive/screens/AchievementList.h"

#include <string>

#include "archive/screens/AchievementItem.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "framework/CloneRow.h"
#include "framework/tables/AchievementTemplate.h"
#include "framework/QelUtils.h"
#include "framework/ui/ListScrollRect.h"

using namespace engine;

void AchievementList::Bind(SceneObject* model, ListScrollRect* listView) {
    Model_AchievementItem = model;
    mListView = listView;
    if (model) model->SetActive(false);
    // Both pointers are already stored here, so after a failed Bind UpdateList finds one of them
    // null and returns without building.
    if (!model || !listView) {
        Log::Error(Str("AchievementList: the template lacks its ", model ? "list view \"Content\"" : "item template"));
        return;
    }
    listView->ED_UpdateItem += [this](int modelIndex, int dataIndex) { UpdateItemInfo(modelIndex, dataIndex); };
}

void AchievementList::UpdateList() {
    lis_AchievementTemplate = AchievementItem::ListOrder();
    ListScrollRect* list = mListView.get();
    if (!list || !Model_AchievementItem) return;
    const int count = static_cast<int>(lis_AchievementTemplate.size());
    // The first call hands over the factory with the count, later ones the count alone. The flag
    // is set after the null check, so a call before Bind does not use it up.
    if (!mBuilt) {
        mBuilt = true;
        list->ListViewTranCount(count, [this](int m, int d) { return InstantiateItem(m, d); });
        return;
    }
    list->ListViewTranCount(count);
}

Transform* AchievementList::InstantiateItem(int modelIndex, int dataIndex) {
    SceneObject* model = Model_AchievementItem.get();
    ListScrollRect* list = mListView.get();
    if (!model || !list) return nullptr;
    SceneObject* item = QelUtils::CloneRow(*model, &list->gameObject());
    if (!item) return nullptr;
    item->name = "PlayerRank_" + std::to_string(dataIndex);
    item->SetActive(true);
    mDic_AchievementItem[modelIndex] = item->GetComponent<AchievementItem>();
    return &item->transform();
}

void AchievementList::UpdateItemInfo(int modelIndex, int dataIndex) {
    auto it = mDic_AchievementItem.find(modelIndex);
    // An unknown view or a row outside the list is ignored: with 12 rows, index 12 is already out.
    if (it == mDic_AchievementItem.end() || dataIndex < 0 ||
        dataIndex >= static_cast<int>(lis_AchievementTemplate.size()))
        return;
    if (AchievementItem* item = it->second.get()) item->SetAchievementData(lis_AchievementTemplate[dataIndex]);
}
