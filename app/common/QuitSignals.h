// Ctrl-C (SIGINT) and SIGTERM end a run through its quit path, as closing the window does:
// the engine quits at the start of the next frame, so the quit calls run and the store is
// written. A second signal ends the program at once.
#pragma once
#include <string>

namespace app {
// Installs the handlers (SDL is told to leave the signals alone) and the per-frame check.
void WatchQuitSignals(const std::string& program);
// The signal that ended the run, 0 when none did.
int QuitSignal();
}  // namespace app
