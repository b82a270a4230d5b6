// ObjectShield: a boss's shield that bullets cannot break while any of its unlock pieces
// (ObjectUnlock level objects, one per entry of the boss line's "unlock" list) is left.
// The text "Number" under the model's child "@<model> (single mesh)" shows how many are left.
// A shield with no pieces at all is breakable from the start, so its map can be won.
// It is a widget of the panel kind on a 3D object: it uses only the two set-up steps.
// ShieldControl, on the shield's template, holds two references and does nothing.
#pragma once
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "framework/ui/EffectWidget.h"
#include "gameplay/objects/ObjectTargetController.h"

class ObjectUnlock : public ObjectTargetController {
    COMPONENT(ObjectUnlock)
public:
    ED_1Param<ObjectUnlock*> ED_OnBreakieces;
    bool InitObject() override;
    void OnBreakToPieces(FracturedObject* p1, BrokenControl* broken);

protected:
    void ClearKindEvent() override { ED_OnBreakieces.Clear(); }
};

class ShieldControl : public engine::Component {
    COMPONENT(ShieldControl)
public:
    engine::Ref<BrokenControl> sBrokenControlMain;
    engine::Ref<BrokenControl> sBrokenControlUnlock;
};

class ObjectShield : public EffectWidget {
    COMPONENT(ObjectShield)
public:
    std::vector<MapConfigFile::MapNode> Json_LineData;  // the owner line's "unlock" list
    engine::Ref<engine::SceneObject> Parent;  // where the pieces are created
    int ShieldLevel = -1;
    engine::Ref<engine::SceneObject> ScenePrefab;
    engine::Ref<engine::SceneObject> LoadObject;

    void SuperOnAwake() override;
    void SuperOnStart() override;
    // For its owner's model going back to the pool: the shield and its model rest there as new
    // ones (its fields, its counter and its model as their templates made them), to be taken
    // again with PoolManager::TakeAsNew; its next owner sets it up and SuperOnStart runs anew.
    void RestAsNew();
    void OnBreakiecesMinor(ObjectUnlock* objectUnlock);
    // The shield burst: its counter goes with it.
    void OnBurst(FracturedObject* pieces, BrokenControl* broken);
    BrokenControl* brokenControl() const { return sBrokenControl.get(); }
    int PiecesLeft() const { return static_cast<int>(Lis_ObjectUnlock.size()); }

private:
    std::vector<engine::Ref<ObjectUnlock>> Lis_ObjectUnlock;
    engine::Ref<BrokenControl> sBrokenControl;
    engine::Ref<engine::Text> sTextMesh;
    bool mTextMeshOn = true;  // whether the model's counter was on as its template made it
    void ShowCount();
};
