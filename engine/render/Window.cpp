/*
 * Connects the SDL window to the engine. Open creates the window through Graphics and registers a
 * system whose BeginFrame drains SDL's event queue; each event is translated and passed to Input,
 * Screen, Engine or Application. Mouse positions are converted from window points to drawable
 * pixels on the way. Close undoes this in reverse order, and also runs when the engine quits.
 */
#include "engine/render/Window.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/SdlLibrary.h"
#include "engine/input/Input.h"
#include "engine/render/Graphics.h"

namespace engine {

namespace {

// Letters, digits and function keys are mapped by their distance from the first of the run, so
// KeyCode must keep each run unbroken and in order: SDLK_c is 2 past SDLK_a and gives KeyCode::A +
// 2. Keys with no match give None, which PumpEvents drops.
KeyCode KeyOf(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_RETURN: case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    default: return KeyCode::None;
    }
}

// Window points (origin top-left) to screen pixels (origin bottom-left).
Vector2 ToScreen(int x, int y) {
    SDL_Window* w = Graphics::window();
    // Sizes of 1 make the scale 1 if SDL is not open.
    int ww = 1, wh = 1, dw = 1, dh = 1;
    if (const sdl::Library* sdl = sdl::IfOpen()) {
        sdl->GetWindowSize(w, &ww, &wh);
        sdl->GL_GetDrawableSize(w, &dw, &dh);
    }
    // On high-density displays the drawable has more pixels than the window has points. With an
    // 800 x 600 window over 1600 x 1200 pixels both scales are 2, and point (100, 50) becomes
    // (200, (600 - 50) * 2) = (200, 1100).
    float sx = ww > 0 ? static_cast<float>(dw) / ww : 1.0f, sy = wh > 0 ? static_cast<float>(dh) / wh : 1.0f;
    return {x * sx, (wh - y) * sy};
}

void UpdateScreenSize() {
    int w = 0, h = 0;
    Graphics::DrawableSize(w, h);
    // A size of 0 is ignored, so Screen keeps its last usable size, and SetSize is called only on
    // a real change.
    if (w > 0 && h > 0 && (w != Screen::width() || h != Screen::height())) Screen::SetSize(w, h);
}

class WindowSystem : public EngineSystem {
public:
    const char* SystemName() const override { return "Window"; }
    int Order() const override { return -2000; }  // before input takes in the frame's events
    void BeginFrame() override {
        // SDL may be open without a visible window, for sound say; the queue is then left alone
        // here.
        if (Window::isOpen()) Window::PumpEvents();
    }
    void OnQuit() override { Window::Close(); }
};

// A single static object, so Close removes the same pointer that Open added and it stays valid in
// between.
WindowSystem& System() {
    static WindowSystem s;
    return s;
}

}  // namespace

namespace Window {

bool Open(const std::string& title, int width, int height, std::string* why) {
    // The window comes first: if it fails, no system has been registered and there is nothing to
    // undo.
    if (!Graphics::OpenWindow(title, width, height, why)) return false;
    Engine::Instance().AddSystem(&System());
    // Sets the size now, so that Screen need not wait for the first size event.
    UpdateScreenSize();
    return true;
}

void Close() {
    if (!isOpen()) return;
    // The system goes before the window does, so no later frame pumps events for a window that is
    // gone.
    Engine::Instance().RemoveSystem(&System());
    Graphics::Shutdown();
}

bool isOpen() { return Graphics::hasVisibleWindow(); }

void PumpEvents() {
    const sdl::Library* sdl = sdl::IfOpen();
    if (!sdl) return;  // nothing has opened a window or a sound device
    SDL_Event e;
    while (sdl->PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: Application::Quit(); break;
        case SDL_WINDOWEVENT:
            // SDL also sends SDL_QUIT when the last window closes, so one click on the close
            // button can call Quit twice. SIZE_CHANGED is used because it covers resizes made by
            // the program as well as by the user.
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) Application::Quit();
            else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) UpdateScreenSize();
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Engine::Instance().SetFocus(true);
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Engine::Instance().SetFocus(false);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            Vector2 p = ToScreen(e.button.x, e.button.y);
            // The left button acts as finger 0, the same pointer that motion moves. The right
            // button is mouse button 1, and any other, side buttons included, is 2.
            if (e.button.button == SDL_BUTTON_LEFT) {
                Input::InjectPointer(0, down ? PointerAction::Down : PointerAction::Up, p);
            } else {
                Input::InjectMouseButton(e.button.button == SDL_BUTTON_RIGHT ? 1 : 2, down, p);
            }
            break;
        }
        case SDL_MOUSEMOTION: Input::InjectPointer(0, PointerAction::Move, ToScreen(e.motion.x, e.motion.y)); break;
        case SDL_MOUSEWHEEL: Input::InjectScroll({static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)}); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // A held key repeats at the system's rate; skipping repeats leaves one press and one
            // release. Typed text still repeats, as it comes through SDL_TEXTINPUT.
            if (e.key.repeat) break;
            if (KeyCode k = KeyOf(e.key.keysym.sym); k != KeyCode::None) Input::InjectKey(k, e.type == SDL_KEYDOWN);
            break;
        case SDL_TEXTINPUT: Input::InjectText(e.text.text); break;
        default: break;
        }
    }
}

}  // namespace Window

}  // namespace engine
