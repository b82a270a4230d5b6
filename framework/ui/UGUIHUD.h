// UGUIHUD: keeps a UI element over a 3D object (Tager), projected with the main camera. Its
// anchors are expected at the canvas's lower-left corner. While the object is inactive or
// behind the camera the element's children are hidden; they come back with it.
#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"
#include "framework/ui/EffectWidget.h"

class UGUIHUD : public EffectWidget {
    COMPONENT(UGUIHUD)
public:
    engine::Ref<engine::SceneObject> Tager;
    engine::Ref<engine::RectTransform> Rect_HUDUI;
    engine::Ref<engine::RectTransform> sCanvas;
    engine::Vector2 ObjPos;

    void SuperOnAwake() override;
    void SuperOnStart() override {}
    void FixedUpdate() override;
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;

private:
    void ShowChildren(bool show);
    engine::RectTransform* CanvasRect();
    std::vector<engine::Ref<engine::SceneObject>> mHidden;  // children this widget hid
};
