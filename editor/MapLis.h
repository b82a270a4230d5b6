// MapLis: the play-test list of the editor scene. It lists every campaign map (rows marked
// IsNull left out); a tap on one marks the run as a play-test (GameSetting::IsEdit), fills the
// play-test group (GameSetting::lis_Level) with that map and the maps after it, and switches to
// the game scene, which plays that group (and reads the maps saved in the editor's folder).
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "framework/ui/EffectWidget.h"

class MapTemplate;
class ListScrollRect;

class MapLis : public EffectWidget {
    COMPONENT(MapLis)
public:
    std::vector<MapTemplate*> lis_MapTemplate;
    engine::Ref<ListScrollRect> mListView;
    engine::Ref<engine::RectTransform> mGardeModel;
    std::map<int, engine::Ref<engine::RectTransform>> mDic_MapGarde;

    void SuperOnAwake() override;
    void SuperOnStart() override {}
    void OnEnable() override;

    engine::Transform* InstantiateItem(int modelIndex, int dataIndex);
    void UpdateItemInfo(int modelIndex, int dataIndex);
    void SelectLevel(MapTemplate* row);

    // The play-test group of `count` keys that starts on `row`: then the listed maps in campaign
    // order (MapIndex, table order among equals) from the one after it, the lowest following the
    // highest, so that no listed map is skipped or comes twice before all have come.
    static std::vector<std::string> PlayTestKeys(const std::vector<MapTemplate*>& listed, const MapTemplate& row,
                                                 size_t count);
};
