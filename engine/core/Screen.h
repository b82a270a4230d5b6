// The screen (window or off-screen target) size in pixels and its safe area.
#pragma once
#include "engine/core/Math.h"

namespace engine {

class Screen {
public:
    static int width();
    static int height();
    static void SetSize(int width, int height);
    // The part of the screen not covered by notches and bars (pixels, origin bottom-left).
    static Rect safeArea();
    static void SetSafeArea(Rect area);  // an empty rect means the whole screen
    static float dpi();
    static void SetDpi(float dpi);
};

}  // namespace engine
