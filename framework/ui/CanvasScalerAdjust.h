// CanvasScalerAdjust: sizes a world-space canvas and its orthographic camera so the view shows
// at least MinWidth x MinHeight canvas units whatever the screen's aspect.
#pragma once
#include "engine/core/Component.h"

class CanvasScalerAdjust : public engine::Component {
    COMPONENT(CanvasScalerAdjust)
public:
    float Scale = 0.01f;
    float MinWidth = 768;
    float MinHeight = 1280;

    void ResetCamera();
    void Awake() override { ResetCamera(); }
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;
};
