/*
 * Jitters the object's local position around zero until a countdown ends. ShakeCamera sets the
 * flag and the time that Update then spends, and Update puts the object back at local zero when
 * the time runs out.
 */
#include "gameplay/objects/ShakeObj.h"

#include <random>

#include "engine/ui/JsonFields.h"
#include "framework/ZebTools.h"

using namespace engine;

REGISTER_COMPONENT(ShakeObj);

void ShakeObj::Deserialize(const nlohmann::json& fields, TemplateContext&) {
    json_fields::Read(fields, "shakeTime", shakeTime);
    json_fields::Read(fields, "fps", fps);
    json_fields::Read(fields, "shakeRange", shakeRange);
}

void ShakeObj::ShakeCamera(float timer, float rangex, float rangey, float rangez) {
    shakeRange = {rangex, rangey, rangez};
    isshakeCamera = true;
    shakeTime = timer;
}

void ShakeObj::Update() {
    if (!isshakeCamera || shakeTime <= 0) return;
    shakeTime -= Time::deltaTime();
    if (shakeTime <= 0) {
        transform().SetLocalPosition(Vector3::zero());
        shakeTime = 0.3f;
        isshakeCamera = false;
        // 0.03 exceeds the 0.02 s step of the default 50 fps, so the next shake can move the
        // object on its first running update.
        frameTime = 0.03f;
        return;
    }
    frameTime += Time::deltaTime();
    if (1.0f / fps < frameTime) {
        frameTime = 0;
        auto& rng = ZebTools::RandomSource();
        std::uniform_real_distribution<float> x(-shakeRange.x, shakeRange.x), y(-shakeRange.y, shakeRange.y);
        float a = x(rng);
        transform().SetLocalPosition({a, y(rng), 0});
    }
}
