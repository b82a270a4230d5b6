/*
 * Runs the list screens on which a designer picks a map row to edit, and sets up the scene that
 * holds them. One list template serves both the campaign and the Hell rows: Awake gathers the
 * table's rows, appends the added ones counted in PlayerPrefs, and feeds them to a scroll view.
 * SelectLevel opens an EditMapEditor for a row and hides the list; the editor's close event leads
 * to CloseMapEditor, which destroys the editor and shows the list again. The two output folders
 * come from the stored path or from OnEndEditPath, and no map opens while either is empty.
 * EditScene instantiates the list that isHell selects.
 */
#include "editor/EditMapLis.h"

#include <filesystem>

#include "archive/GameArchives.h"
#include "platform/GameApplication.h"
#include "editor/EditMapEditor.h"
#include "editor/MapRowView.h"
#include "engine/core/FileWrite.h"
#include "engine/physics/Physics.h"
#include "engine/services/PlayerPrefs.h"
#include "engine/tween/Tween.h"
#include "engine/ui/JsonFields.h"
#include "engine/ui/Text.h"
#include "framework/QelUtils.h"
#include "framework/ResourceManager.h"
#include "framework/ui/ListScrollRect.h"
#include "framework/ui/PanelManager.h"
#include "gameplay/MapConfigFile.h"

using namespace engine;

REGISTER_COMPONENT(EditMapLis);
REGISTER_COMPONENT(EditHellMapLis);
REGISTER_COMPONENT(EditScene);

// The order matters: the table rows must be listed before NewMapConfig can number new ones after
// them, and both must be in place before the clean-up and the scroll view's row count read the
// list. The handlers hold a Ref and test it, so one that fires after this component is gone does
// nothing.
template <typename Row>
void EditMapListOf<Row>::Awake() {
    SceneObject* root = &gameObject();
    Ref<EditMapListOf> self(this);
    input = QelUtils::FindComponent<InputField>(root, "InputPath");
    if (InputField* f = input.get()) f->onEndEdit += [self](const std::string& t) { if (self) self->OnEndEditPath(t); };
    path = PlayerPrefs::GetString(kPathKey, "");
    // With no stored path both folders stay empty, which SelectLevel takes as a reason to refuse
    // to open a map.
    if (!path.empty()) {
        MapConfig = path + "/MapConfig/";
        MapBrief = path + "/MapBrief/";
        if (InputField* f = input.get()) f->SetTextWithoutNotify(path);
    }
    if (auto* b = QelUtils::FindComponent<Button>(root, "btn_update")) b->onClick += [self] { if (self) self->OnClickAddOneLevel(); };
    mListView = QelUtils::FindComponent<ListScrollRect>(root, "Content");
    mContent = QelUtils::FindComponent<RectTransform>(root, "Content");
    mGardeModel = QelUtils::FindComponent<RectTransform>(root, "GardeModel");
    for (Row* row : Row::Lis())
        if (!row->IsNull) lis_MapTemplate.push_back(row);
    // Only the number of added rows is stored, not the rows. Replaying NewMapConfig that many
    // times rebuilds them with the same keys and file names, as long as the table still ends in
    // the same row.
    AddMapConfig = PlayerPrefs::GetInt(kAddCountKey, 0);
    for (int i = 0; i < AddMapConfig; ++i) NewMapConfig();
    if (!path.empty()) RemoveLeftOverTemporaries();
    // The name must match the string given to Invoke at the end of Awake.
    RegisterMethod("UpdateShow", &EditMapListOf::UpdateShow);
    if (ListScrollRect* list = mListView.get()) {
        list->ED_UpdateItem += [self](int m, int d) { if (self) self->UpdateItemInfo(m, d); };
        list->ListViewTranCount(static_cast<int>(lis_MapTemplate.size()),
                                [self](int m, int d) { return self ? self->InstantiateItem(m, d) : nullptr; });
    } else {
        Log::Error(Str(gameObject().name, ": no list view on \"Content\""));
    }
    Invoke("UpdateShow", 0.1f);
}

template <typename Row>
void EditMapListOf<Row>::OnEnable() {
    UpdateShow();
}

template <typename Row>
void EditMapListOf<Row>::UpdateShow() {
    if (ListScrollRect* list = mListView.get()) list->UpdateShow();
}

template <typename Row>
void EditMapListOf<Row>::Tell(const std::string& text) {
    if (Text* t = QelUtils::FindComponent<Text>(&gameObject(), "tx_tips")) t->SetText(text);
}

// Needs MapConfig and MapBrief set and the rows already listed, since it builds the candidate
// paths from them instead of scanning the folders. A row "Map_3" gives Map_3.json and Map_3.png,
// each with the temporary suffix added.
template <typename Row>
void EditMapListOf<Row>::RemoveLeftOverTemporaries() {
    // Only what a save of one of these maps cut short leaves: its file's or its thumbnail's
    // temporary file. Folders and every other file stay as they are.
    namespace fs = std::filesystem;
    for (const Row* row : lis_MapTemplate) {
        if (!MapConfigFile::IsPlainName(row->MapConfigName)) continue;
        for (const std::string& file : {MapConfig + row->MapConfigName + ".json" + FileWrite::kTempSuffix,
                                        MapBrief + row->MapConfigName + ".png" + FileWrite::kTempSuffix}) {
            std::error_code ec;
            // symlink_status does not follow links, so a symbolic link under that name is left
            // alone, as is a directory. A missing file also fails the test and is passed over
            // without a message.
            if (!fs::is_regular_file(fs::symlink_status(file, ec))) continue;
            if (fs::remove(file, ec)) Log::Info(Str(gameObject().name, ": removed ", file, ", left by a save cut short"));
            else Log::Error(Str(gameObject().name, ": cannot remove ", file, ": ", ec.message()));
        }
    }
}

// Numbers the new row from the last listed one: after key "120" with MapIndex 118 come key "121",
// MapIndex 119 and the name prefix followed by "121". An empty list or a last key that is not a
// whole number adds nothing.
template <typename Row>
void EditMapListOf<Row>::NewMapConfig() {
    if (lis_MapTemplate.empty()) {
        Log::Error(Str(gameObject().name, ": no listed map to add rows after"));
        return;
    }
    const Row* last = lis_MapTemplate.back();
    int k = 0;
    if (!MapConfigFile::TryParseInteger(last->key, k)) {
        Log::Error(Str(gameObject().name, ": the last map's key \"", last->key, "\" is not a whole number; no row added"));
        return;
    }
    auto row = std::make_unique<Row>();
    row->key = std::to_string(k + 1);
    row->MapIndex = last->MapIndex + 1;
    row->MapConfigName = NamePrefix() + row->key;
    // The list holds plain pointers, while mAdded owns the added rows. Growing mAdded moves the
    // unique_ptrs but not the rows, so the listed pointers stay valid.
    lis_MapTemplate.push_back(row.get());
    mAdded.push_back(std::move(row));
}

template <typename Row>
void EditMapListOf<Row>::OnClickAddOneLevel() {
    for (int i = 0; i < 10; ++i) {
        ++AddMapConfig;
        PlayerPrefs::SetInt(kAddCountKey, AddMapConfig);
        PlayerPrefs::Save();
        NewMapConfig();
    }
    const int count = static_cast<int>(lis_MapTemplate.size());
    if (ListScrollRect* list = mListView.get()) {
        list->ListViewTranCount(count);
        list->UpdateShow();
    }
    // With 50 rows before the click the count is now 60, and index 50 is the first of the new
    // ones.
    ContentToMaxMap(count - 10);
}

template <typename Row>
void EditMapListOf<Row>::ContentToMaxMap(int dataIndex) {
    ListScrollRect* list = mListView.get();
    RectTransform* content = mContent.get();
    if (!list || !content) return;
    // The sign flips because the content moves opposite to the row's offset: a row at y = -1200 is
    // reached with the content at y = 1200.
    const float y = -list->GetAnchoredPositionByDataIndex(dataIndex).y;
    Ref<RectTransform> c(content);
    Ref<EditMapListOf> self(this);
    Tween::To([c] { return c ? c->anchoredPosition().y : 0.0f; },
              [c](float v) { if (c) c->SetAnchoredPosition({c->anchoredPosition().x, v}); }, y, 1.0f)
        .SetEase(Ease::InOutCubic)
        .SetId(content)
        .OnComplete([self] { if (self) self->UpdateShow(); });
}

template <typename Row>
Transform* EditMapListOf<Row>::InstantiateItem(int modelIndex, int dataIndex) {
    return MapRowView::Instantiate(*this, mContent.get(), modelIndex, dataIndex);
}

template <typename Row>
void EditMapListOf<Row>::UpdateItemInfo(int modelIndex, int dataIndex) {
    MapRowView::Update(*this, modelIndex, dataIndex);
}

// The name check comes before the editor opens because the row's name becomes part of file paths.
// A null row is refused in the same branch.
template <typename Row>
void EditMapListOf<Row>::SelectLevel(Row* row) {
    if (MapConfig.empty() || MapBrief.empty()) {
        Log::Error("请输入路径");
        Tell("Type an output folder above first");
        return;
    }
    if (!row || !MapConfigFile::IsPlainName(row->MapConfigName)) {
        Log::Error(Str(gameObject().name, ": map file name \"", row ? row->MapConfigName : "", "\" is not a plain name"));
        Tell("This map's file name cannot be used");
        return;
    }
    Ref<EditMapListOf> self(this);
    sEditMapEditor = PanelManager::Create<EditMapEditor>(
        "UI/Prefabs/Edit/Edit_MapEditor", SceneObject::Find("Canvas"), [self, row](EditMapEditor* editor) {
            if (!self) return;
            self->HandOver(editor, row);
            editor->Event_CloseMapEditor += [self] { if (self) self->CloseMapEditor(); };
            editor->MapConfig = MapConfig;
            editor->MapBrief = MapBrief;
        });
    Tell("");
    gameObject().SetActive(false);
}

template <typename Row>
void EditMapListOf<Row>::OnEndEditPath(const std::string& text) {
    if (text.empty()) {
        if (InputField* f = input.get()) f->SetTextWithoutNotify(path);
        Log::Error("请输入有效路径");
        return;
    }
    const std::string config = text + "/MapConfig/", brief = text + "/MapBrief/";
    ResourceManager::CreateFile(config);
    ResourceManager::CreateFile(brief);
    std::error_code ec;
    // The error_code overloads return false on failure instead of throwing, so an unusable path
    // ends in this branch.
    if (!std::filesystem::is_directory(config, ec) || !std::filesystem::is_directory(brief, ec)) {
        // The folders in use and the stored one stay as they were, and the field shows the one in use.
        Log::Error(Str(gameObject().name, ": cannot make the folders under \"", text, "\""));
        Tell("Cannot make a folder there: " + text);
        const std::string suffix = "/MapConfig/";
        // Cuts the 11-character suffix off the folder in use: "D:/out/MapConfig/" gives "D:/out".
        // With no folder in use the field becomes empty.
        const std::string inUse = MapConfig.ends_with(suffix) ? MapConfig.substr(0, MapConfig.size() - suffix.size()) : "";
        if (InputField* f = input.get()) f->SetTextWithoutNotify(inUse);
        return;
    }
    MapConfig = config;
    MapBrief = brief;
    // Must follow the two assignments above, as it looks in the folders they name.
    RemoveLeftOverTemporaries();
    PlayerPrefs::SetString(kPathKey, text);
    PlayerPrefs::Save();
    Tell("");
    UpdateShow();
}

template <typename Row>
void EditMapListOf<Row>::CloseMapEditor() {
    std::string note;
    if (EditMapEditor* editor = sEditMapEditor.get()) {
        // Copied before the editor is destroyed, because closeNote returns a reference to the
        // editor's own string.
        note = editor->closeNote();
        editor->DirectDestroy();
    }
    sEditMapEditor = nullptr;
    gameObject().SetActive(true);
    Tell(note);
}

// The editor prefers the Hell row when both pointers are set, so each list fills just its own and
// leaves the other at its null default.
void EditMapLis::HandOver(EditMapEditor* editor, MapTemplate* row) const { editor->mMapTemplate = row; }
void EditHellMapLis::HandOver(EditMapEditor* editor, HellModeTemplate* row) const { editor->mHellModeTemplate = row; }

// The template's bodies are in this source file, so a list for another row type needs its own
// instantiation here to link.
template class EditMapListOf<MapTemplate>;
template class EditMapListOf<HellModeTemplate>;

// Undoes the layer setting only if Awake was what changed it; a pair that was already ignored
// stays ignored.
void EditScene::OnDestroy() {
    constexpr int pick = EditMoveTargetController::kPickLayer;
    if (mPickLayerMetItself) Physics::IgnoreLayerCollision(pick, pick, false);
}

// Must run before Awake, which chooses the list prefab by isHell.
void EditScene::Deserialize(const nlohmann::json& f, TemplateContext&) { json_fields::Read(f, "isHell", isHell); }

void EditScene::Awake() {
    // The application object, made on first use, stays in this scene instead of starting the game.
    GameApplication::StartupScene = "";
    // The editable objects' colliders are there to be picked, never to meet one another: kept
    // apart, a big map's thousands of them cost the physics in proportion to their number.
    constexpr int pick = EditMoveTargetController::kPickLayer;
    // Read before the next call, which would otherwise make the pair look ignored from the start.
    mPickLayerMetItself = !Physics::GetIgnoreLayerCollision(pick, pick);
    Physics::IgnoreLayerCollision(pick, pick);
    GameArchives::Init();
    SceneObject* canvas = SceneObject::Find("Canvas");
    if (!canvas) {
        Log::Error("EditScene: the scene has no \"Canvas\"");
        return;
    }
    if (auto* c = canvas->GetComponent<Canvas>()) c->Refresh();
    const char* list = isHell ? "Edit_MapLis_Hell" : "Edit_MapLis";
    SceneObject* maps = QelUtils::InstantiateDump(std::string("UI/Prefabs/Edit/") + list, canvas);
    if (maps) maps->name = list;
    // The campaign list's "Play-test" swaps it for the play-test list, whose "Back" swaps back.
    if (SceneObject* test = !isHell && maps ? QelUtils::InstantiateDump("UI/Prefabs/Edit/MapLis", canvas) : nullptr) {
        test->name = "MapLis";
        test->SetActive(false);
        Ref<SceneObject> mapsRef(maps), testRef(test);
        auto show = [mapsRef, testRef](bool playTest) {
            // If either list is gone nothing is switched, so the remaining one is not hidden with
            // nothing to replace it.
            if (!mapsRef || !testRef) return;
            mapsRef->SetActive(!playTest);
            testRef->SetActive(playTest);
        };
        if (auto* b = QelUtils::FindComponent<Button>(maps, "btn_playtest")) b->onClick += [show] { show(true); };
        if (auto* b = QelUtils::FindComponent<Button>(test, "btn_back")) b->onClick += [show] { show(false); };
    }
    if (SceneObject* o = QelUtils::InstantiateDump("UI/Prefabs/Edit/Adaptive_W", canvas)) {
        o->name = "Adaptive_W";
        o->SetActive(false);
    }
}
