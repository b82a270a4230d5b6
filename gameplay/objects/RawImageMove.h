// RawImageMove: scrolls the texture of the raw image on its object. The UV width follows the
// rectangle (an eighth of its width at start, a tenth of its size delta after), or with
// NeedSelfAdaption the texture tiles at its own pixel size.
#pragma once
#include "engine/Engine.h"

class RawImageMove : public engine::Component {
    COMPONENT(RawImageMove)
public:
    float VerticalSpeed = 5.0f;  // UV units per second along x
    float HorizontalSpeed = 0;   // along y
    bool NeedMoveUV = true;
    bool NeedSelfAdaption = false;

    // Fields: VerticalSpeed, HorizontalSpeed, NeedMoveUV, NeedSelfAdaption.
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;
    void Start() override;
    void Update() override;

private:
    // Sets width and heigth; `fromSize` takes the size delta (per frame), else the rect (start).
    void Measure(bool fromSize);

    engine::Ref<engine::RawImage> mRawImage;
    engine::Ref<engine::RectTransform> mRectTran;
    float width = 0;
    float heigth = 0;
    bool mWarned = false;
};
