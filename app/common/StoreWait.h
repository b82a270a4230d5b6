// The screen shown while the settings store cannot be read (another program holds it locked
// past the wait, or it cannot be opened): it says so, tries again every half second, and
// starts the game on the player's own progress once it reads; "Quit" ends the run with nothing
// written. Scene "StoreWaitScene"; its texts are "@1992" and "@1993" of the string table.
#pragma once
#include <chrono>
#include <functional>

#include "engine/core/Component.h"

namespace app {

class StoreWait : public engine::Component {
    COMPONENT(StoreWait)
public:
    static constexpr const char* kScene = "StoreWaitScene";
    // Runs once the store is read (the start of the game).
    static std::function<void()> onRead;

    void Awake() override;
    void Update() override;

private:
    std::chrono::steady_clock::time_point mNextTry{};
    bool mDone = false;
};

}  // namespace app
