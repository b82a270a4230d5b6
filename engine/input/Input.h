// Input as the game reads it: the pointer (the mouse is finger 0), touches, keys and typed text,
// each with down / held / up for the current frame.
// Everything arrives through one injection path (the window, tests and scripted runs use it):
//   Input::InjectPointer(0, PointerAction::Down, {100, 200});   // pixels, origin bottom-left
// Injected events are applied at the start of the next frame. A press and its release that arrive
// between the same two frames are spread over two frames, so a quick tap is never lost.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class KeyCode {
    None, Backspace, Tab, Return, Escape, Space, Delete, UpArrow, DownArrow, LeftArrow, RightArrow,
    Home, End, PageUp, PageDown, LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};
// "Escape", "A", "Alpha1", "F5"...; KeyCode::None when unknown.
KeyCode KeyCodeFromName(std::string_view name);
const char* KeyCodeName(KeyCode key);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

enum class PointerAction { Down, Move, Up };

class Input {
public:
    // Finger 0, or the mouse.
    static Vector3 mousePosition();
    static Vector2 mouseScrollDelta();
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);

    // Fingers down this frame, including those that ended this frame. With multi-touch off only
    // the first finger is reported.
    static int touchCount();
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();
    static bool multiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);

    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKeyDown();
    // Text typed this frame (UTF-8).
    static const std::string& inputString();

    // The injection path. Finger 0 is also mouse button 0; other mouse buttons go through
    // InjectMouseButton.
    static void InjectPointer(int fingerId, PointerAction action, Vector2 position);
    static void InjectMouseButton(int button, bool down, Vector2 position);
    static void InjectScroll(Vector2 delta);
    static void InjectKey(KeyCode key, bool down);
    static void InjectText(std::string_view utf8);

    // Plays a scripted input file (see the README); false, with a log line, when it cannot be read.
    static bool PlayScript(const std::string& path);
    // The same from text; bad lines are logged and skipped. `origin` names it in the log.
    static bool PlayScriptText(const std::string& text, const std::string& origin);
    // An action of the program's own for scripts (register before playing one): a line with that
    // action runs `action` with the rest of the line when its time comes, before the events of
    // the same frame are applied.
    static void AddScriptAction(const std::string& verb, std::function<void(const std::string& args)> action);

    // Forgets all state and queued events (engine reset).
    static void Clear();
};

}  // namespace engine
