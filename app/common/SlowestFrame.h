// The slowest frame of a run (in a short start, the one that loads the game scene): its time on
// the clock and in the main thread's CPU, and the store commits made in it, logged at quit.
#pragma once
#include <string>

namespace app {

// Watches the frames from now on; the log line comes with StopWatchingFrames.
void WatchFrames();
void StopWatchingFrames(const std::string& program);

}  // namespace app
