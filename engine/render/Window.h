// The game window: a resizable SDL window with the GL context. While it is open, each frame
// starts by reading its events: the size goes to Screen, the mouse is finger 0, keys and typed
// text go to Input, focus changes reach every component, and closing it asks the engine to quit.
#pragma once
#include <string>

namespace engine {
namespace Window {
// False (with why) when there is no display to open it on.
bool Open(const std::string& title, int width, int height, std::string* why = nullptr);
void Close();
bool isOpen();
// Reads the pending events now (the engine does it at the start of every frame).
void PumpEvents();
}  // namespace Window
}  // namespace engine
