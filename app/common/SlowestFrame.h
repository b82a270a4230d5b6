// The slowest frame of a run (in a short start, the one that loads the game scene): its time on
// the clock and in the main thread's CPU, and the store commits made in it, logged at quit.
// With it, the first frame that ends in the game scene: how long after the process started it
// ended, on the clock and in the process's CPU.
#pragma once
#include <string>

namespace app {

// Watches the frames from now on; the log lines come with StopWatchingFrames.
void WatchFrames();
void StopWatchingFrames(const std::string& program);

}  // namespace app
