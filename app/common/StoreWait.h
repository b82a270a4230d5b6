// The screen shown while the settings store cannot be read: from the start when another program
// holds it locked (the store is tried in short tries, so the window draws and answers meanwhile),
// or when it cannot be opened at all (a folder in its place, no permission), which it tells as
// such, as no wait mends it. It tries again every half second and starts the game on the
// player's own progress once the store reads; "Quit" ends the run with nothing written. Scene
// "StoreWaitScene"; its texts are "@1992" (locked), "@1995" (no wait mends it) and "@1993" of the
// string table.
#pragma once
#include <chrono>
#include <functional>

#include "engine/core/Component.h"

namespace app {

class StoreWait : public engine::Component {
    COMPONENT(StoreWait)
public:
    static constexpr const char* kScene = "StoreWaitScene";
    // How long one try waits for another program's lock: a frame is held up no longer.
    static constexpr std::chrono::milliseconds kTryWait{100};
    // Runs once the store is read (the start of the game).
    static std::function<void()> onRead;

    void Awake() override;
    void Update() override;

private:
    // Says why the store cannot be read, when that changed since it was last said.
    void Tell();

    std::chrono::steady_clock::time_point mNextTry{};
    bool mDone = false;
    int mTold = -1;  // 1: a lock is waited for, 0: no wait mends it
};

}  // namespace app
