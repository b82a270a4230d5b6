// Every test program renders through SDL's off-screen driver and plays into the silent audio
// driver unless its environment names others; the games the app tests start inherit this.
#include <cstdlib>

namespace {
const bool kDrivers = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();
}  // namespace
