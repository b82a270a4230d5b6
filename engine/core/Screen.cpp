/*
 * Keeps one process-wide record of the screen's size, safe area and dpi behind static calls.
 * Setting a new size leaves a stored safe area as it was.
 */
#include "engine/core/Screen.h"

namespace engine {
namespace {
struct ScreenState {
    int width = 540, height = 960;
    Rect safe;
    float dpi = 160.0f;
};
ScreenState& s() {
    static ScreenState st;
    return st;
}
}  // namespace

int Screen::width() { return s().width; }
int Screen::height() { return s().height; }
void Screen::SetSize(int w, int h) {
    // Each side is kept at 1 or more: a size of 0 by 0 is stored as 1 by 1.
    s().width = w > 0 ? w : 1;
    s().height = h > 0 ? h : 1;
}
Rect Screen::safeArea() {
    if (s().safe.width <= 0 || s().safe.height <= 0) return {0, 0, static_cast<float>(s().width), static_cast<float>(s().height)};
    return s().safe;
}
void Screen::SetSafeArea(Rect r) { s().safe = r; }
float Screen::dpi() { return s().dpi; }
void Screen::SetDpi(float d) { s().dpi = d; }

}  // namespace engine
