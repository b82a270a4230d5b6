// Object templates and scenes: any JSON document builds, wakes, runs a frame and is torn down
// without a fault (unknown components, wrong field types, broken references).
#include <memory>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "engine/core/JsonParse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = fuzz::StartEngine();
    (void)ready;
    std::string why;
    auto doc = engine::ParseJson(fuzz::Text(data, size), why);  // as the game reads a template
    if (!doc || !doc->is_object()) return 0;
    auto shared = std::make_shared<const nlohmann::json>(std::move(*doc));
    engine::Engine& engine = engine::Engine::Instance();
    if (auto built = engine::BuildFromNode(*shared, "fuzz", shared)) {
        engine::AttachBuilt(std::move(built), nullptr, false);
        engine.Tick(1.0 / 60);
    }
    engine.Reset();
    return 0;
}
