// Game time as the game reads it: scaled and unscaled clocks, the fixed step, frame count.
#pragma once

namespace engine {

class Time {
public:
    // Scaled game clock, seconds since start (advances by deltaTime each frame).
    static float time();
    static double timeAsDouble();
    // Inside a fixed step these answer the fixed step's values, as engines do.
    static float deltaTime();
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float realtimeSinceStartup();
    static float timeScale();
    static void SetTimeScale(float scale);
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float step);
    static float fixedTime();
    static int frameCount();
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    static bool inFixedTimeStep();
};

}  // namespace engine
