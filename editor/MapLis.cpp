/*
 * Fills a scrolling list with the campaign maps and starts a play-test from the one tapped.
 * SuperOnAwake collects the rows and hands the list view two callbacks, which pass on to
 * MapRowView to build or rebind a row. A tap comes back as SelectLevel, which works out the group
 * of maps, stores it in GameSetting and changes scene.
 */
#include "editor/MapLis.h"

#include <algorithm>

#include "editor/MapRowView.h"
#include "framework/LoadingScene.h"
#include "framework/QelUtils.h"
#include "framework/tables/MapTemplate.h"
#include "framework/ui/ListScrollRect.h"
#include "gameplay/GameSetting.h"

using namespace engine;

REGISTER_COMPONENT(MapLis);

void MapLis::SuperOnAwake() {
    for (MapTemplate* row : MapTemplate::Lis())
        if (!row->IsNull) lis_MapTemplate.push_back(row);
    SceneObject* root = &gameObject();
    mListView = QelUtils::FindComponent<ListScrollRect>(root, "Content");
    mGardeModel = QelUtils::FindComponent<RectTransform>(root, "GardeModel");
    ListScrollRect* list = mListView.get();
    if (!list) {
        Log::Error(Str(root->name, ": no list view on \"Content\""));
        return;
    }
    // The rows and the row template are collected before this point because the callbacks read
    // both; the callbacks hold a Ref, so they do nothing once the list is gone.
    Ref<MapLis> self(this);
    list->ED_UpdateItem += [self](int m, int d) { if (self) self->UpdateItemInfo(m, d); };
    list->ListViewTranCount(static_cast<int>(lis_MapTemplate.size()),
                            [self](int m, int d) { return self ? self->InstantiateItem(m, d) : nullptr; });
}

void MapLis::OnEnable() {
    // Held hidden until its scene shows it: the rows are placed again once it is on screen.
    if (ListScrollRect* list = mListView.get()) list->UpdateShow();
}

Transform* MapLis::InstantiateItem(int modelIndex, int dataIndex) {
    ListScrollRect* list = mListView.get();
    return MapRowView::Instantiate(*this, list ? RectTransform::Of(&list->gameObject()) : nullptr, modelIndex, dataIndex);
}

void MapLis::UpdateItemInfo(int modelIndex, int dataIndex) { MapRowView::Update(*this, modelIndex, dataIndex); }

std::vector<std::string> MapLis::PlayTestKeys(const std::vector<MapTemplate*>& listed, const MapTemplate& row,
                                              size_t count) {
    std::vector<const MapTemplate*> order(listed.begin(), listed.end());
    std::stable_sort(order.begin(), order.end(), [](const MapTemplate* a, const MapTemplate* b) { return a->MapIndex < b->MapIndex; });
    // After the row itself; a row that is not listed goes in at its campaign place.
    auto at = std::find(order.begin(), order.end(), &row);
    // Finds the row by address, not by key. For an unlisted row with MapIndex 2 among maps 1 and
    // 3, upper_bound gives position 1, so map 3 follows it.
    const size_t next = at != order.end()
                            ? static_cast<size_t>(at - order.begin()) + 1
                            : static_cast<size_t>(std::upper_bound(order.begin(), order.end(), row.MapIndex,
                                                                   [](int i, const MapTemplate* r) { return i < r->MapIndex; }) -
                                                  order.begin());
    std::vector<std::string> keys{row.key};
    // The modulo wraps past the last map: with maps 1, 2, 3, row 2 and a count of 5 the keys are
    // 2, 3, 1, 2, 3. An empty list repeats the row's own key, which also avoids a modulo by zero.
    for (size_t k = 0; keys.size() < count; ++k)
        keys.push_back(order.empty() ? row.key : order[(next + k) % order.size()]->key);
    // Matters only for a count of 0, where the row's key is already in.
    keys.resize(count);
    return keys;
}

void MapLis::SelectLevel(MapTemplate* row) {
    if (!row) return;
    GameSetting* setting = GameSetting::Instance();
    // Asks for exactly as many keys as lis_Level has places, so the copy below fills it without
    // running over.
    const std::vector<std::string> keys = PlayTestKeys(lis_MapTemplate, *row, setting->lis_Level.size());
    setting->IsEdit = true;
    std::copy(keys.begin(), keys.end(), setting->lis_Level.begin());
    std::string group;
    for (const std::string& k : keys) group += (group.empty() ? "" : ", ") + k;
    Log::Info(Str("MapLis: play-test of maps ", group));
    LoadingScene::GotoScene("GameScene", "LoadingScene");
}
