// Destroy: removes its object `lifetime` seconds of game time after it wakes (0: at the end of
// that frame). The class shares its name with engine::Destroy; code that includes this header
// and uses `namespace engine` calls the function as engine::Destroy and names the class ::Destroy.
#pragma once
#include "engine/Engine.h"

class Destroy : public engine::Component {
    COMPONENT(Destroy)
public:
    float lifetime = 2.0f;

    // Fields: lifetime.
    void Deserialize(const nlohmann::json& fields, engine::TemplateContext& ctx) override;
    void Awake() override;
};
