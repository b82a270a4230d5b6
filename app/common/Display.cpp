/*
 * Settles at start whether the run has a window, and at the end writes the picture that was asked
 * for. When no window opens, the application itself is switched to headless, so Main's later
 * isHeadless check sees the real state.
 */
#include "app/common/Display.h"

#include "engine/Engine.h"
#include "engine/audio/AudioSystem.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"

namespace app {

using namespace engine;

void StartDisplay(const Options& o, const std::string& title) {
    if (!o.headless) {
        std::string why;
        if (Window::Open(title, 540, 960, &why)) {
            AudioSystem::Instance().OpenDevice();
        } else {
            Log::Warning(Str("No display (", why, "): running headless"));
            Application::SetHeadless(true);
        }
    }
    // Headless runs draw nothing each frame; a screenshot draws its one frame at the end.
    RenderSystem::Instance().drawEachFrame = Window::isOpen();
}

bool SaveScreenshot(const Options& o) {
    // No file asked for counts as success, since Main turns false into exit code 1.
    if (o.screenshot.empty()) return true;
    if (!ScreenCapture::CaptureScreenshot(o.screenshot)) return false;
    Log::Info(Str("Screenshot saved to ", o.screenshot, " (", Screen::width(), " x ", Screen::height(), ")"));
    return true;
}

}  // namespace app
