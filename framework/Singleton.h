// Singleton<T>: a run-long component created on first use, found in the loaded scenes or made
// on a new object "(singleton) <TypeName>" that survives scene loads. Every singleton
// component advances the timer services once per frame, however many of them are alive.
//   class PoolManager : public Singleton<PoolManager> { COMPONENT(PoolManager) ... };
//   Singleton<PoolManager>::Instance()->CreatePool(...);
#pragma once
#include <functional>
#include <mutex>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace singleton_detail {
// One timer pass per frame for all timer services.
void AdvanceTimersOncePerFrame();
// Runs fn when the engine is reset (tests), so the statics of every T start afresh.
void OnEngineReset(std::function<void()> fn);
}  // namespace singleton_detail

template <typename T>
class Singleton : public engine::Component {
public:
    static T* Instance() {
        if (applicationIsQuitting) return nullptr;
        std::lock_guard guard(_lock);
        if (!_instance.get()) {
            static const bool hooked = (singleton_detail::OnEngineReset([] { applicationIsQuitting = false; }), true);
            (void)hooked;
            T* found = engine::SceneObject::FindObjectOfType<T>();
            if (!found) {
                auto* go = engine::SceneObject::Create("(singleton) ");
                found = go->AddComponent<T>();
                go->name += found->TypeName();
                engine::DontDestroyOnLoad(go);
            }
            _instance = found;
        }
        return _instance.get();
    }

    void Update() override { singleton_detail::AdvanceTimersOncePerFrame(); }
    // Only a destruction at quit stops Instance: a singleton lost any other way is made again.
    void OnApplicationQuit() override { applicationIsQuitting = true; }
    void OnDestroy() override {
        if (engine::Engine::Instance().quitRequested()) applicationIsQuitting = true;
    }

    static inline bool applicationIsQuitting = false;

private:
    static inline engine::Ref<T> _instance;
    static inline std::mutex _lock;
};
