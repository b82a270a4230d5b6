// Scripted input (--input): any text parses, bad lines skipped, and its first events play.
#include "FuzzSupport.h"
#include "engine/input/Input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = fuzz::StartEngine();
    (void)ready;
    engine::Input::PlayScriptText(std::string(fuzz::Text(data, size)), "fuzz");
    engine::Engine& engine = engine::Engine::Instance();
    for (int frame = 0; frame < 3; ++frame) engine.Tick(0.5);
    engine.Reset();
    return 0;
}
