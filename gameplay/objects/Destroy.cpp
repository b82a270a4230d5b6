#include "gameplay/objects/Destroy.h"

#include "engine/ui/JsonFields.h"

// No `using namespace engine` here: it would make the class name and engine::Destroy collide.
REGISTER_COMPONENT(Destroy);

void Destroy::Deserialize(const nlohmann::json& fields, engine::TemplateContext&) {
    engine::json_fields::Read(fields, "lifetime", lifetime);
}

void Destroy::Awake() { engine::Destroy(&gameObject(), lifetime); }
