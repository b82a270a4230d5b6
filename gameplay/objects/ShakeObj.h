// ShakeObj: shakes its object's local position (x and y) for a while, e.g. the camera on a shot.
//   shake->ShakeCamera(0.1f, 0.01f, 0.4f, 0.01f);
#pragma once
#include "engine/Engine.h"

class ShakeObj : public engine::Component {
    COMPONENT(ShakeObj)
public:
    float shakeTime = 0.3f;
    float fps = 50.0f;
    engine::Vector3 shakeRange{0.1f, 0.1f, 0.1f};  // z is kept but not used

    // Fields: shakeTime, fps, shakeRange.
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;
    void Update() override;
    // Restarts the shake with these values.
    void ShakeCamera(float timer, float rangex, float rangey, float rangez);
    // Stops shaking; the object keeps its current offset.
    void EndShakeCamera() { isshakeCamera = false; }
    bool IsShaking() const { return isshakeCamera; }

private:
    float frameTime = 0;
    bool isshakeCamera = false;
};
