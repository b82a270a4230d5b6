// The rows of the editor's map lists (EditMapLis and its Hell twin, MapLis): copies of a list's
// row template "GardeModel" in its recycling list view, each showing a map's key on its child
// "Text", whose button picks that map. A list hands its own callbacks to these:
//   Transform* InstantiateItem(int m, int d) { return MapRowView::Instantiate(*this, content, m, d); }
//   void UpdateItemInfo(int m, int d) { MapRowView::Update(*this, m, d); }
// (the list has lis_MapTemplate, mGardeModel, mDic_MapGarde and SelectLevel(row)).
#pragma once
#include <functional>
#include <string>

#include "engine/Engine.h"

namespace MapRowView {
// A shown copy of `model` under `content`; null (logged) when either is missing.
engine::SceneObject* Make(engine::RectTransform* model, engine::RectTransform* content);
// Shows `key` on the view's "Text" and makes its button call `pick`, and nothing else.
void Bind(engine::SceneObject* view, const std::string& key, std::function<void()> pick);
// A row's label: its key, marked when the map is saved in `mapConfig` but its thumbnail is
// missing from `mapBrief` (the next save of the map makes it again).
std::string Label(const std::string& key, const std::string& fileName, const std::string& mapConfig,
                  const std::string& mapBrief);

// Shows row `dataIndex` of the list on `view`; a tap picks the row then at that index.
template <typename List>
void BindRow(List& list, engine::SceneObject* view, int dataIndex) {
    engine::Ref<List> self(&list);
    const auto* row = list.lis_MapTemplate[static_cast<size_t>(dataIndex)];
    std::string label = row->key;
    if constexpr (requires { List::MapBrief; }) label = Label(row->key, row->MapConfigName, List::MapConfig, List::MapBrief);
    Bind(view, label, [self, dataIndex] {
        if (self && dataIndex < static_cast<int>(self->lis_MapTemplate.size()))
            self->SelectLevel(self->lis_MapTemplate[static_cast<size_t>(dataIndex)]);
    });
}

// The view of slot `modelIndex`, bound to row `dataIndex` when there is one.
template <typename List>
engine::Transform* Instantiate(List& list, engine::RectTransform* content, int modelIndex, int dataIndex) {
    engine::SceneObject* view = Make(list.mGardeModel.get(), content);
    if (!view) return nullptr;
    if (dataIndex >= 0 && dataIndex < static_cast<int>(list.lis_MapTemplate.size())) BindRow(list, view, dataIndex);
    list.mDic_MapGarde[modelIndex] = engine::RectTransform::Of(view);
    return &view->transform();
}

// The view of slot `modelIndex` bound to another row as the list scrolls; nothing without either.
template <typename List>
void Update(List& list, int modelIndex, int dataIndex) {
    auto it = list.mDic_MapGarde.find(modelIndex);
    if (it == list.mDic_MapGarde.end() || !it->second || dataIndex < 0 ||
        dataIndex >= static_cast<int>(list.lis_MapTemplate.size()))
        return;
    BindRow(list, &it->second->gameObject(), dataIndex);
}
}  // namespace MapRowView
