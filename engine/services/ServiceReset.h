// Lets a service clear its test-visible state whenever the engine is reset (a fresh test).
#pragma once
#include <functional>

namespace engine {
// Registers `reset` once per call site; it runs at every Engine::Reset.
void ResetWithEngine(const char* name, std::function<void()> reset);
}  // namespace engine
