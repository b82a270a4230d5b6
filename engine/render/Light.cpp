/*
 * Keeps the scene's lights and the global render settings, and fills both from scene JSON. A Light
 * joins the Instances<Light> list when built and leaves it when destroyed, and Sun() searches that
 * list afresh on each call. The settings are static values shared by the whole program: Reset()
 * gives them their defaults at startup, and a RenderSettings component writes the keys it finds
 * over them.
 */
#include "engine/render/Light.h"

#include <nlohmann/json.hpp>

#include "engine/core/Instances.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Material.h"

namespace engine {

REGISTER_COMPONENT(Light);
// The name used in data differs from the component's class name, so it is registered by hand with
// its own factory.
static const bool RenderSettings_component_registered = ComponentRegistry::Register(
    "RenderSettings", [] { return std::unique_ptr<Component>(new RenderSettingsComponent()); });

Light::Light() { Instances<Light>::Add(this); }
Light::~Light() { Instances<Light>::Remove(this); }

Light* Light::Sun() {
    Light* best = nullptr;
    for (Light* l : Instances<Light>::All()) {
        if (l->type != LightType::Directional || !Instances<Light>::Live(l)) continue;
        // Before settles equal intensities: among 1.0, 2.0 and 2.0, the 2.0 light that Before puts
        // first wins, whatever the order of the list.
        if (!best || l->intensity > best->intensity || (l->intensity == best->intensity && Instances<Light>::Before(l, best)))
            best = l;
    }
    return best;
}

void Light::Deserialize(const nlohmann::json& j, TemplateContext& ctx) {
    std::string t = j.value("lightType", std::string("Directional"));
    // A missing or unknown lightType gives Directional without a warning, whatever the type was
    // before.
    type = t == "Point" ? LightType::Point : t == "Spot" ? LightType::Spot : LightType::Directional;
    if (auto it = j.find("color"); it != j.end() && !ReadColor(*it, color))
        Log::Warning(Str(ctx.origin(), ": Light 'color' is malformed"));
    intensity = j.value("intensity", intensity);
    range = j.value("range", range);
}

Color RenderSettings::ambientLight;
Color RenderSettings::skyboxColor;
bool RenderSettings::fog;
FogMode RenderSettings::fogMode;
Color RenderSettings::fogColor;
float RenderSettings::fogStartDistance;
float RenderSettings::fogEndDistance;
float RenderSettings::fogDensity;

void RenderSettings::Reset() {
    ambientLight = {0.21f, 0.23f, 0.26f, 1};
    skyboxColor = {0.53f, 0.71f, 0.88f, 1};
    fog = false;
    fogMode = FogMode::Linear;
    fogColor = {0.5f, 0.5f, 0.5f, 1};
    fogStartDistance = 0;
    fogEndDistance = 300;
    fogDensity = 0.01f;
}

// Must stay below the definitions above: statics of one source file are initialised in order, so a
// Color constructed after this ran could lose its default.
static const bool renderSettingsDefaults = (RenderSettings::Reset(), true);

void RenderSettingsComponent::Deserialize(const nlohmann::json& j, TemplateContext& ctx) {
    auto color = [&](const char* key, Color& out) {
        if (auto it = j.find(key); it != j.end() && !ReadColor(*it, out))
            Log::Warning(Str(ctx.origin(), ": RenderSettings '", key, "' is malformed"));
    };
    color("ambientLight", RenderSettings::ambientLight);
    color("fogColor", RenderSettings::fogColor);
    color("skyboxColor", RenderSettings::skyboxColor);
    // An absent key falls back to the current value, so a second component changes just the
    // settings it names.
    RenderSettings::fog = j.value("fog", RenderSettings::fog);
    RenderSettings::fogStartDistance = j.value("fogStart", RenderSettings::fogStartDistance);
    RenderSettings::fogEndDistance = j.value("fogEnd", RenderSettings::fogEndDistance);
    RenderSettings::fogDensity = j.value("fogDensity", RenderSettings::fogDensity);
}

}  // namespace engine
