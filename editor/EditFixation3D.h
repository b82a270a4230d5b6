// EditFixation3D: the placement gizmo, the touch layer over the map editor's 3D view. A tap on
// its area "Move" casts a ray from the main camera against the editable objects (layer 10, at
// most 200 units) and reports what it hit (or none) through ED_OnMoustUp; a drag moves the
// object picked last across the world's x and y in steps of Speed; the marker "sp_move" sits
// over the picked object.
#pragma once
#include "engine/Engine.h"
#include "framework/EventDelegates.h"

class EditFixation3D : public engine::Component {
    COMPONENT(EditFixation3D)
public:
    static constexpr float kRayLength = 200.0f;
    static constexpr int kPickMask = 1 << 10;

    engine::Ref<engine::SceneObject> target;  // what drags move
    float Speed = 0.1f;
    ED_Void Event_DragSize;
    ED_Void Event_Setting;
    ED_Void_Go ED_OnMoustUp;
    bool IsDrag = false;
    engine::Vector2 ObjPos;
    engine::Vector2 Offect;

    void Awake() override;
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;

    void OnMoustDown();
    void OnDraging(engine::Vector2 movement);
    // The release at a screen point: a tap picks, the end of a drag does nothing.
    void OnMoustUp(engine::Vector2 screen);
    void SetSizeStart();
    void OpenEditorLis();

private:
    engine::Ref<engine::RectTransform> sp_move;
    engine::Ref<engine::RectTransform> sCanvas;
};
