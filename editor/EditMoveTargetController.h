// The editable objects of the map editor: one component per kind of map line on a template
// under "Entities/Prefabs/Edit/" with the children "Object" (the model holder, whose local x and
// y are the line's "linepos") and "Track" (a line renderer holding the track points, copies of
// its inactive child "TrackPoint", which is dropped once its template node is kept; a point's
// label is made the first time its track shows). The holder and every point carry a collider on
// layer 10, so the placement gizmo can pick them. Each object
// reads and writes its map line through MapConfigFile's one writer, shows its property panel
// (EditorLis) and its point panel while selected (both made at its first selection), draws its
// track, shows a shield marker and, for a boss, owns its unlock pieces.
//   auto* target = obj->GetComponent<EditTarget>();   // wired by EditMapEditor, then started
//   std::string body = target->ToJson();                // the line without its braces
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "editor/EditorLis.h"
#include "engine/Engine.h"
#include "engine/render/LineRenderer.h"
#include "framework/EventDelegates.h"
#include "gameplay/MapConfigFile.h"

class EditUnlock;
class EditShield;

class EditMoveTargetController : public engine::Component {
    COMPONENT(EditMoveTargetController)
public:
    static constexpr int kPickLayer = 10;
    // The highest shield level a designer may type (the shipped maps use up to 4).
    static constexpr int kMaxShieldLevel = 5;

    struct TrackData {
        int Index = 0;  // never set
        engine::Ref<engine::SceneObject> ObjTrack;
        float StopTime = 0;
        int LabelIndex = 0;  // what its label shows
    };

    std::string ObjectPath;  // folder of this kind's models under the pool's object folder
    std::string ObjectName;  // the model; written as "objname"
    engine::Ref<engine::SceneObject> EditParent;
    ED_Void ED_BtnSelect;
    ED_Void ED_DestroyLine;
    ED_Void ED_DestroySelf;
    ED_Void ED_Copy;
    TagerType PanelLayout = TagerType::None;  // the property panel's layout
    engine::Ref<EditorLis> sEditorLis;        // made with the point panel at the first selection
    engine::Ref<engine::SceneObject> LoadObject;
    engine::ClonePattern TrackPoint;
    engine::Ref<engine::LineRenderer> Track;
    engine::Ref<engine::SceneObject> sPointEditPanel;
    engine::Ref<engine::InputField> stopTime;
    engine::Ref<engine::Text> time;
    float ObjZ = 10;
    float Speed = 0;
    int IsTarget = -1;
    int LoadLevel = 0;
    int ShieldLevel = -1;
    int MoveType = 0;
    float Interval = -1;
    float Delayed = -1;
    ED_0Param_Return<EditUnlock*> ED_OnTimeDoSomething;  // bosses only: makes one unlock piece
    std::vector<engine::Ref<EditUnlock>> Lis_sEditUnlock;
    std::vector<TrackData> lis_TrackPoint;

    bool IsSelect() const { return isSelect; }
    void SetIsSelect(bool on);
    engine::SceneObject* holder() const { return mHolder.get(); }
    int selectIndex() const { return SelectIndex; }
    EditShield* shieldMarker() const { return sEditShield.get(); }

    void Awake() final;
    void Start() final;
    void FixedUpdate() override;
    void OnDestroy() override;
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;

    virtual void SuperOnAwake() {}
    virtual void SuperOnStart() {}
    virtual void LoadJson(const nlohmann::ordered_json& line);
    virtual void OnTimeDoSomething() {}

    // The line's "name" value and the body of its node without the braces.
    virtual const char* LineName() const = 0;
    std::string ToJson() const;
    MapConfigFile::MapLine ToLine() const;

    // A tapped track point becomes the current one (none: point 0).
    void OnClickDragTract(engine::SceneObject* point);
    void OnClickSelect();

    // Property handlers.
    void OnChangeInput01(float z);
    void OnChangeInput02(float v);
    void OnSetDirection01(int v);
    void OnChanged_Float_1(float v);
    void OnChanged_Float_2(float v);
    void OnChanged_Float_3(float v);
    virtual void OnChanged_Float_4(float v);
    void OnChangeDirection(float v);
    void OnChangedName(const std::string& name);
    void OnClickCentered();
    void OnClickMirroring();

    // Point panel handlers.
    void OnClickLeftAdd() { CreateTrackPoint(-1); }
    void OnClickRightAdd() { CreateTrackPoint(1); }
    void OnClicDestroy();
    void OnEndEditostopTime(const std::string& text);

    void UpdateLineRender();

protected:
    void CreateTrackPoint(int side);
    engine::SceneObject* NewPoint(engine::Vector3 local, float stopTime);
    void ShowTrack();
    void ShowPointPanel(bool on);
    void SetShieldMarker(int level);

private:
    void MakePanels();
    // The model `name` (under the pool's object folder) on the holder, built without what breaks it.
    engine::SceneObject* MakeModel(const std::string& name);
    void SubscribeToPanel();
    void MakePointPanel();
    // The point's children (its label) from the template, once its track has shown.
    void DressPoint(TrackData& point);
    void SetIndexLabel(TrackData& point, int index);

    bool isSelect = true;
    bool mStarted = false;
    bool mPanelsMade = false;
    bool mPointsDressed = false;
    std::vector<engine::ClonePattern> mPointParts;
    engine::Ref<engine::SceneObject> mHolder;
    engine::Ref<EditShield> sEditShield;
    int SelectIndex = 0;
    engine::Ref<engine::SceneObject> SelectTrack;
    engine::Quaternion q = engine::Quaternion::identity();
};

class EditTarget : public EditMoveTargetController {
    COMPONENT(EditTarget)
public:
    const char* LineName() const override { return MapConfigFile::kTarget; }
};
class EditGoldTarget : public EditMoveTargetController {
    COMPONENT(EditGoldTarget)
public:
    const char* LineName() const override { return MapConfigFile::kGoldTarget; }
};
class EditObstacle : public EditMoveTargetController {
    COMPONENT(EditObstacle)
public:
    const char* LineName() const override { return MapConfigFile::kObstacle; }
};
class EditPitfall : public EditMoveTargetController {
    COMPONENT(EditPitfall)
public:
    const char* LineName() const override { return MapConfigFile::kPitfall; }
};
class EditUnlock : public EditMoveTargetController {
    COMPONENT(EditUnlock)
public:
    const char* LineName() const override { return MapConfigFile::kUnlock; }
};
class EditBoss : public EditMoveTargetController {
    COMPONENT(EditBoss)
public:
    const char* LineName() const override { return MapConfigFile::kBoss; }
    void LoadJson(const nlohmann::ordered_json& line) override;
    // The bodies of the pieces, each in braces, joined by ",".
    std::string EditUnlockToJson() const;
};

// The shield marker of an object with a shield level of 0 or more.
class EditShield : public engine::Component {
    COMPONENT(EditShield)
public:
    engine::Ref<engine::SceneObject> p_shield_0, p_shield_1;
    int ShieldLevel = -1;
    void Start() override;
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;
};
