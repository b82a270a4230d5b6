// The window, the sound device and the renderer of a run, and the screenshot at its end.
#pragma once
#include <string>

#include "app/common/AppMain.h"

namespace app {
// Opens the window and the sound device unless the run is headless; with no display or no
// sound device the run goes on headless (or silent) and says so once.
void StartDisplay(const Options& options, const std::string& title);
// Saves the last frame to --screenshot when asked; false when it could not be written.
bool SaveScreenshot(const Options& options);
}  // namespace app
