/*
 * Keeps one frame stamp and one engine system shared by every Singleton<T>: whichever singleton
 * updates first in a frame runs the timer pass, and the rest return at the stamp.
 */
#include "framework/Singleton.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "framework/TimerManager.h"

namespace singleton_detail {
namespace {
int gLastPassFrame = -1;

class ResetHook : public engine::EngineSystem {
public:
    const char* SystemName() const override { return "SingletonReset"; }
    void OnReset() override {
        gLastPassFrame = -1;
        for (auto& fn : resets) fn();
    }
    std::vector<std::function<void()>> resets;
};

ResetHook& Hook() {
    static ResetHook hook;
    static const bool added = (engine::Engine::Instance().AddSystem(&hook), true);
    (void)added;
    return hook;
}
}  // namespace

void AdvanceTimersOncePerFrame() {
    Hook();
    int frame = engine::Time::frameCount();
    if (frame == gLastPassFrame) return;
    // Stamped before the pass, so a nested call from a timer callback returns above.
    gLastPassFrame = frame;
    TimerManager::AdvanceAll();
}

void OnEngineReset(std::function<void()> fn) { Hook().resets.push_back(std::move(fn)); }
}  // namespace singleton_detail
