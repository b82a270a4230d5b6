/*
 * Wraps a plain callback in an engine system, so that the engine's reset of its systems runs it.
 */
#include "engine/services/ServiceReset.h"

#include <memory>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

namespace {
class ResetSystem : public EngineSystem {
public:
    ResetSystem(const char* name, std::function<void()> reset) : mName(name), mReset(std::move(reset)) {}
    const char* SystemName() const override { return mName; }
    void OnReset() override { mReset(); }

private:
    // Only the pointer is kept, so the name must outlive the system, as a string literal does.
    const char* mName;
    std::function<void()> mReset;
};
}  // namespace

void ResetWithEngine(const char* name, std::function<void()> reset) {
    // The engine gets raw pointers; holding each system by unique_ptr keeps its address fixed when
    // the vector grows.
    static std::vector<std::unique_ptr<ResetSystem>> systems;
    systems.push_back(std::make_unique<ResetSystem>(name, std::move(reset)));
    Engine::Instance().AddSystem(systems.back().get());
}

}  // namespace engine
