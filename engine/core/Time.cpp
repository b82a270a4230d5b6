/*
 * Answers time queries from the engine's single clock and keeps no state of its own; the setters
 * write straight back to that clock.
 */
#include "engine/core/Time.h"

#include "engine/core/Engine.h"

namespace engine {
namespace {
Engine::Clock& k() { return Engine::Instance().clock(); }
}  // namespace

// A float loses precision as the clock grows: near 100000 seconds neighbouring values are about
// 0.008 apart.
float Time::time() { return static_cast<float>(k().inFixedStep ? k().fixedTime : k().time); }
double Time::timeAsDouble() { return k().time; }
float Time::deltaTime() {
    const Engine::Clock& c = k();
    return c.inFixedStep ? c.fixedDeltaTime : static_cast<float>(c.deltaTime);
}
float Time::unscaledTime() { return static_cast<float>(k().unscaledTime); }
float Time::unscaledDeltaTime() { return static_cast<float>(k().unscaledDeltaTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(k().realtime); }
float Time::timeScale() { return k().timeScale; }
void Time::SetTimeScale(float s) { k().timeScale = s < 0 ? 0 : s; }
float Time::fixedDeltaTime() { return k().fixedDeltaTime; }
// The floor keeps the step above zero. Written as s > 1e-5f, the test also turns NaN into the
// floor.
void Time::SetFixedDeltaTime(float s) { k().fixedDeltaTime = s > 1e-5f ? s : 1e-5f; }
float Time::fixedTime() { return static_cast<float>(k().fixedTime); }
int Time::frameCount() { return k().frameCount; }
float Time::maximumDeltaTime() { return k().maximumDeltaTime; }
void Time::SetMaximumDeltaTime(float s) { k().maximumDeltaTime = s; }
bool Time::inFixedTimeStep() { return k().inFixedStep; }

}  // namespace engine
