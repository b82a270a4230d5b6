// EditMapEditor: the panel on which a designer edits one map row's objects. It opens the map's
// file from the output folder, lists every placed object, adds objects of five kinds, selects
// one at a time (from the list, from the object, or by a tap through the placement gizmo),
// copies and deletes objects, keeps the golden-pig flag and the three length values, previews,
// saves and closes. Each placed object has an index, unique within the map, shown in its row and
// ending its object's name after the last "_"; selection, copy and delete go by that index.
//   auto* editor = PanelManager::Create<EditMapEditor>("UI/Prefabs/Edit/Edit_MapEditor", canvas,
//       [&](EditMapEditor* e) { e->mMapTemplate = row; e->MapConfig = ...; e->MapBrief = ...; });
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "editor/EditMoveTargetController.h"
#include "editor/EditorLis.h"
#include "engine/Engine.h"
#include "framework/EventDelegates.h"
#include "framework/ui/EffectWidget.h"

class MapTemplate;
class HellModeTemplate;
struct MapFields;
class EditFixation3D;
class EditPreview;

class EditMapEditor : public EffectWidget {
    COMPONENT(EditMapEditor)
public:
    using TagerType = ::TagerType;
    static constexpr int kNoSelection = -999;

    struct TagerData {
        int TagerIndex = 0;
        TagerType eTagerType = TagerType::None;
        engine::Ref<EditMoveTargetController> component;  // the one of its kind
        engine::Ref<engine::SceneObject> TagerObj;        // its row in the list
        engine::Ref<engine::SceneObject> Rect_Select;     // the row's highlight
    };

    // Set by the opener.
    HellModeTemplate* mHellModeTemplate = nullptr;  // wins over mMapTemplate when set
    MapTemplate* mMapTemplate = nullptr;
    std::string MapConfig;  // ends in "/MapConfig/"
    std::string MapBrief;   // ends in "/MapBrief/"
    ED_Void Event_CloseMapEditor;

    engine::Ref<engine::SceneObject> Tran_Art;  // "MapEdit", the root of every editable object
    engine::Ref<engine::SceneObject> EditParent, TagerModel, ObjContent, ListPanel, An_Spine, CloseTips;
    ED_Void OnClickSaveOver;
    engine::Ref<engine::SceneObject> mSetLengthPanel;
    engine::Ref<engine::InputField> oStar, tStar, sStar, moveSpeed;
    engine::Ref<engine::SceneObject> mEdit;
    engine::Ref<engine::SceneObject> Adaptive;
    engine::Ref<EditFixation3D> sEditFixation3D;
    std::vector<TagerData> Lis_TagerData;
    bool isShow = true;
    float olength = 0, tlength = 0, slength = 0;
    engine::Ref<EditPreview> sEditPreview;
    bool isOpenAdaptive = false;
    bool IsGuide = false;

    void SuperOnAwake() override;
    void SuperOnStart() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // The row being edited (the Hell row first) and its file name; null without one.
    const MapFields* Row() const;
    bool LoadJson(const std::string& json);
    void CreatePrefabForJson(const std::string& json);
    void CreatePrefabForJson(const nlohmann::ordered_json& node);
    void LengthLoadJson(const nlohmann::ordered_json& node);

    void OnClickAddObj(const std::string& type);
    EditObstacle* InstantiateEditObstacle();
    EditTarget* InstantiateEditTarget();
    EditGoldTarget* InstantiateEditGoldTarget();
    EditPitfall* InstantiateEditPitfall();
    EditBoss* InstantiateEditBoss();
    EditUnlock* InstantiateEditUnlock();
    int GetTagerIndex() const;

    void SelectTager(int inex, engine::SceneObject* obj = nullptr);
    void SetEditShowHide(TagerData& record, bool isShow, engine::SceneObject* obj);
    void OnMoustUp(engine::SceneObject* obj);
    void CopyThisObject(int inex);
    void DestroyLine(int inex);
    TagerData* Record(int inex);

    void OnClickGuide();
    void OnClickSetLength();
    void OnEndEditoStar(const std::string& text);
    void OnEndEdittStar(const std::string& text);
    void OnEndEditsStar(const std::string& text);
    void OnEndEditomoveSpeed(const std::string& text);
    void OnClickShowOrHideSelf();
    void OnClickChangeList(const std::string& str_name);
    void OnClickAdaptive();
    void OnClickNoSelect();

    // The plain map document of everything placed, the game's map line format.
    std::string GetJson() const;

    // Saving, the preview and closing.
    void CopyThis() { CopyThisTool(false); }
    void CopyThisTool(bool isSave);
    void OnEndPreview();
    void OnClickSave();
    void SaveSnapshoot();
    void Thumbnail();
    // Renders the main camera into the 512 x 512 thumbnail; false (the reason in `error`) when it
    // could not be written.
    bool Snapshoot(std::string* error = nullptr);
    void OnClickClose();
    void OnClickSaveAgain();
    void OnClickCloseAgain();
    // The answer to "replace the damaged map file?" (the dialog "ReplaceTips").
    void OnClickReplace(bool yes);
    // The saved map file that could not be read, kept until the designer agrees to replace it;
    // empty when there is none.
    const std::string& damagedFile() const { return mDamagedFile; }
    // While a save closes the panel, what it said ("Saved Map_03", with what of the thumbnail was
    // lost), for the map list to show; empty for a close without saving.
    const std::string& closeNote() const { return mCloseNote; }
    engine::Ref<engine::SceneObject> ReplaceTips;

private:
    template <typename T>
    T* Instantiate(TagerType kind, const char* templatePath, const char* namePrefix, TagerType layout);
    void Show(const char* name, bool on);
    // A typed number into `out` (a whole one when `whole`); a refused one sets the field back and says why.
    bool ReadLength(engine::InputField* field, const std::string& text, float& out, const char* what, bool whole = false);

    // What the designer must know (a save that failed), on the panel itself.
    void Tell(const std::string& text);
    // The text to open: the saved map, or the shipped one when the saved file is damaged.
    std::string OpenMapText(const MapFields& row);
    void StartSave(bool thenClose);
    // A new object at the view's centre, a step on from the objects on the map, never on one.
    void PlaceNew(EditMoveTargetController& obj);

    bool mClosing = false;
    std::string mSaveError;  // why the last save failed; empty after one that worked
    std::string mCloseNote;
    std::string mDamagedFile, mDamageReason;
    bool mCloseAfterReplace = false;
    bool mIndexesDense = true;  // the records hold exactly the indexes 0 to n - 1
    engine::Ref<engine::SceneObject> mScrollTo;  // the list row to bring into view
    std::vector<int> mMaybeSelected;  // indexes of the objects that may show as selected
};
