// The editor scene's map lists: EditMapLis over the campaign table (MapTemplate) and its twin
// EditHellMapLis over the Hell table (HellModeTemplate). A list shows one row per map, keeps the
// output folder the designer types (stored as "Edit_MapConfigPath"), adds rows for new maps
// (their count stored as "Edit_MapConfigAddCount", shared by both lists) and opens the map editor
// panel on the chosen row, hiding itself until the panel closes.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "framework/tables/HellModeTemplate.h"
#include "framework/tables/MapTemplate.h"
#include "gameplay/MapConfigFile.h"

class EditMapEditor;
class ListScrollRect;

template <typename Row>
class EditMapListOf : public engine::Component {
public:
    static constexpr const char* kPathKey = MapConfigFile::kEditorFolderKey;
    static constexpr const char* kAddCountKey = "Edit_MapConfigAddCount";

    engine::Ref<EditMapEditor> sEditMapEditor;
    static inline std::string MapConfig;  // the chosen folder + "/MapConfig/"
    static inline std::string MapBrief;   // the chosen folder + "/MapBrief/"
    int AddMapConfig = 0;
    engine::Ref<engine::InputField> input;
    std::string path;  // the folder stored when the list was made
    engine::Ref<ListScrollRect> mListView;
    engine::Ref<engine::RectTransform> mContent;
    engine::Ref<engine::RectTransform> mGardeModel;
    std::map<int, engine::Ref<engine::RectTransform>> mDic_MapGarde;
    std::vector<Row*> lis_MapTemplate;

    void Awake() override;
    void OnEnable() override;

    void NewMapConfig();
    void OnClickAddOneLevel();
    void ContentToMaxMap(int dataIndex);
    engine::Transform* InstantiateItem(int modelIndex, int dataIndex);
    void UpdateItemInfo(int modelIndex, int dataIndex);
    void SelectLevel(Row* row);
    void OnEndEditPath(const std::string& text);
    void CloseMapEditor();
    void UpdateShow();

protected:
    virtual const char* NamePrefix() const = 0;  // of an added row's map file
    virtual void HandOver(EditMapEditor* editor, Row* row) const = 0;

private:
    // A line on the list itself for what the designer must know (the log alone is not seen).
    void Tell(const std::string& text);
    // Deletes the temporary files a save of a listed map left in MapConfig/ and MapBrief/.
    void RemoveLeftOverTemporaries();
    std::vector<std::unique_ptr<Row>> mAdded;  // rows made here; the table is left as it is
};

class EditMapLis : public EditMapListOf<MapTemplate> {
    COMPONENT(EditMapLis)
protected:
    const char* NamePrefix() const override { return "level_"; }
    void HandOver(EditMapEditor* editor, MapTemplate* row) const override;
};

class EditHellMapLis : public EditMapListOf<HellModeTemplate> {
    COMPONENT(EditHellMapLis)
protected:
    const char* NamePrefix() const override { return "hel_"; }
    void HandOver(EditMapEditor* editor, HellModeTemplate* row) const override;
};

// EditScene: the root of the editor scene; opens the campaign list, or the Hell list when the
// scene's data sets isHell, and the overlay "Adaptive_W" (hidden) under "Canvas". With the
// campaign list it holds the play-test list (MapLis), shown in its place by its "Play-test" button.
class EditScene : public engine::Component {
    COMPONENT(EditScene)
public:
    bool isHell = false;
    void Awake() override;
    void OnDestroy() override;
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;

private:
    bool mPickLayerMetItself = true;  // as it was before the scene, for its end
};
