// Light and the scene-wide render settings. The renderer lights with the brightest active
// directional light (its forward is the direction the light travels) plus the ambient colour.
// Data: {"type":"Light","lightType":"Directional","color":"#FFF4E0","intensity":1.0}
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class LightType { Directional, Point, Spot };

class Light : public Component {
    COMPONENT(Light)
public:
    Light();
    ~Light() override;
    // The brightest enabled directional light of the loaded scenes (the first of equals), or null.
    static Light* Sun();

    LightType type = LightType::Directional;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;  // point and spot lights are kept for the game to read; only directional lights shade
    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;
};

enum class FogMode { Linear, Exponential, ExponentialSquared };

// Scene-wide settings; a scene file may carry them as a "RenderSettings" component on any object.
class RenderSettings {
public:
    static Color ambientLight;
    static Color skyboxColor;  // what cameras that clear to the skybox clear to
    static bool fog;
    static FogMode fogMode;  // only Linear is drawn
    static Color fogColor;
    static float fogStartDistance;
    static float fogEndDistance;
    static float fogDensity;
    static void Reset();  // the defaults, for a fresh engine
};

// Sets RenderSettings when it wakes: {"type":"RenderSettings","ambientLight":"#505050",
//   "skyboxColor":"#87B5E0","fog":true,"fogColor":"#A0C0E0","fogStart":20,"fogEnd":80}
class RenderSettingsComponent : public Component {
    COMPONENT(RenderSettings)
public:
    void Deserialize(const nlohmann::json& fields, TemplateContext& ctx) override;
};

}  // namespace engine
