// The engine: owns the scenes, the running components and the frame.
// One frame, Tick(realDelta):
//   1. clocks advance (scaled by the time scale, capped by the maximum delta)
//   2. the inbound queue is drained (messages from other threads and the native bridge)
//   3. systems' BeginFrame (input, event system); async scene loads; pending Start calls
//   4. fixed steps while the accumulator holds them: systems' FixedStep (physics, contacts),
//      then FixedUpdate
//   5. Update; routines and delayed calls; LateUpdate
//   6. systems' LateFrame (animators, tweens), then Render; deferred destroys
// An exception from any call is caught, logged with where it came from, and the frame goes on.
#pragma once
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"

namespace engine {

// A part of the engine that runs at fixed points of the frame (physics, UI events,
// animators, tweens, the renderer, audio). Systems outlive Reset; they clear their state in OnReset.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual const char* SystemName() const = 0;
    virtual int Order() const { return 0; }  // lower runs first in every phase
    virtual void BeginFrame() {}
    virtual void FixedStep(float step) {}
    virtual void LateFrame() {}
    virtual void Render() {}
    virtual void EndFrame() {}
    virtual void OnReset() {}
    virtual void OnQuit() {}
};

struct EngineStats {
    int runningComponents = 0;
    int objects = 0;
};

class Engine {
public:
    // Inline after the first call: a pointer read, with no guard of a function-local static.
    static Engine& Instance() {
        if (Engine* e = sInstance) [[likely]]
            return *e;
        return Create();
    }

    // Destroys every scene and object and clears all state, for a fresh start (tests).
    void Reset();
    // One frame with the real time that passed since the last one.
    void Tick(double realDelta);
    // Runs frames until quit is asked (window closed, Application::Quit) or maxFrames pass
    // (0: no limit), pacing to the target frame rate unless `paced` is false.
    int Run(int maxFrames, bool paced);

    void AddSystem(EngineSystem* system);
    void RemoveSystem(EngineSystem* system);
    template <typename T>
    T* FindSystem() const {
        for (auto* s : mSystems)
            if (auto* t = dynamic_cast<T*>(s)) return t;
        return nullptr;
    }

    // Thread-safe: queue a message to the object named `objectName` (searched in every loaded
    // scene, inactive objects too), delivered on the main thread at the next frame.
    void PostMessage(const std::string& objectName, const std::string& method, MessageArg arg = {});
    // Thread-safe: run `task` on the main thread at the next frame.
    void PostTask(std::function<void()> task);
    void DrainInbound();

    // Application state changes, delivered to every component.
    void SetFocus(bool focused);
    void SetPaused(bool paused);
    void Quit();  // OnApplicationQuit everywhere, systems' OnQuit, then the store is saved
    bool quitRequested() const { return mQuitRequested; }
    void RequestQuit() { mQuitRequested = true; }

    // Calls fn, catching and logging anything it throws. `what` names the call for the log.
    // Scene loads that fn asks for run when the outermost call returns.
    template <typename F>
    static bool SafeCall(const char* what, const Component* origin, F&& fn) {
        return Instance().Guarded(what, origin, fn);
    }
    static void ReportException(const char* what, const Component* origin, const char* message);

    // Bookkeeping for SceneObject, Component and SceneManager.
    void RegisterRunning(Component* c);
    void UnregisterRunning(Component* c);
    // A running component that has delayed calls or routines waiting (called when one is added).
    void MarkBusy(Component* c);
    // Takes a running component out of one per-frame call's list while it has nothing to do
    // (an idle trail), and puts it back at the end of the list; enabling it again also does.
    void RestFrom(Component* c, Component::Phase phase);
    void WakeFor(Component* c, Component::Phase phase);
    void QueueStart(Component* c);
    void QueueDestroy(SceneObject* o, Component* c, float delay);
    void RequestSceneLoad(const std::string& name, LoadSceneMode mode, std::shared_ptr<AsyncOperation> op, bool nextFrame);
    void UnloadSceneNow(Scene* scene);
    Scene* LoadSceneNow(const std::string& name, LoadSceneMode mode);
    void DestroyNow(SceneObject* o);
    void DestroyNow(Component* c);
    bool insideFrameCall() const { return mCallDepth > 0; }
    void EnterCall() { ++mCallDepth; }
    // Runs scene loads asked for during the call, at depth 0.
    void LeaveCall() {
        if (--mCallDepth == 0 && !mPendingLoads.empty()) RunLoadsAskedDuringCall();
    }

    std::vector<std::unique_ptr<Scene>>& scenes() { return mScenes; }
    const std::vector<Scene*>& loadedScenes();
    Scene* activeScene() const { return mActiveScene; }
    Scene* runLongScene();
    EngineStats Stats() const;

    // Clocks (read through Time).
    struct Clock {
        double time = 0, deltaTime = 0, unscaledTime = 0, unscaledDeltaTime = 0, realtime = 0;
        double fixedTime = 0, fixedAccumulator = 0;
        float timeScale = 1.0f, fixedDeltaTime = 0.02f, maximumDeltaTime = 0.3333333f;
        int frameCount = 0;
        bool inFixedStep = false;
    };
    Clock& clock() { return mClock; }

private:
    Engine();
    void RunStarts();
    void RunPendingSceneLoads();
    void RunDestroys(bool all);
    void CompactRunning();
    // The components that implement one per-frame call, in the order they started running.
    struct PhaseList {
        Component::Phase phase;
        const char* name;
        std::vector<Component*> slots;  // null where one left
        int holes = 0;
    };
    template <typename F>
    void ForEachInPhase(int list, F&& f);
    // SafeCall's work, on this engine.
    template <typename F>
    bool Guarded(const char* what, const Component* origin, F& fn) {
        EnterCall();
        bool ok = true;
        try {
            fn();
        } catch (const std::exception& ex) {
            ok = false;
            ReportException(what, origin, ex.what());
        } catch (...) {
            ok = false;
            ReportException(what, origin, "unknown exception");
        }
        LeaveCall();
        return ok;
    }
    static void ClearSlot(PhaseList& list, int& index);
    int PhaseListOf(Component::Phase phase) const;
    void JoinPhase(Component* c, int i);  // at the end of phase list i
    template <typename F>
    void ForEachSystem(F&& f);

    struct PendingLoad {
        std::string name;
        LoadSceneMode mode;
        std::shared_ptr<AsyncOperation> op;
        bool nextFrame;
    };
    struct PendingDestroy {
        Ref<SceneObject> object;
        Ref<Component> component;
        double due;
    };
    struct Inbound {
        std::string object, method;
        MessageArg arg;
        std::function<void()> task;
    };

    static Engine& Create();
    void RunLoadsAskedDuringCall();
    static inline Engine* sInstance = nullptr;

    Clock mClock;
    std::vector<std::unique_ptr<Scene>> mScenes;
    std::vector<Scene*> mLoadedCache;
    bool mLoadedDirty = true;
    Scene* mActiveScene = nullptr;
    std::unique_ptr<Scene> mRunLong;
    std::vector<Component*> mRunning;
    int mRunningHoles = 0;
    // The running components with delayed calls or routines, in the order of mRunning; the only
    // ones the routine pass looks at. mBusyNext is the pass's place while it runs.
    std::vector<Component*> mBusy;
    size_t mBusyNext = 0;
    void DropBusy(Component* c);
    PhaseList mPhases[3] = {{Component::Phase::FixedUpdate, "FixedUpdate", {}},
                            {Component::Phase::Update, "Update", {}},
                            {Component::Phase::LateUpdate, "LateUpdate", {}}};
    static constexpr size_t kStartRoom = 256, kStartRoomKept = 8192;
    std::vector<Ref<Component>> mStartQueue, mStartBatch;
    std::vector<PendingDestroy> mDestroyQueue;
    std::vector<PendingLoad> mPendingLoads;
    std::vector<EngineSystem*> mSystems;
    std::mutex mInboundMutex;
    std::vector<Inbound> mInbound, mInboundBatch;
    int mCallDepth = 0;
    bool mQuitRequested = false;
    bool mLoadingScene = false;
    bool mDraining = false;
};

// Application-level settings and paths.
enum class RuntimePlatform { LinuxPlayer, Android };

class Application {
public:
    // The player's data folder: --data, else $XDG_DATA_HOME/goldshot, else ~/.local/share/goldshot.
    static const std::filesystem::path& persistentDataPath();
    static void SetPersistentDataPath(const std::filesystem::path& path);
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);  // <= 0: unpaced
    static bool isEditor();                   // true in the editor executable
    static void SetIsEditor(bool editor);
    static bool isHeadless();
    static void SetHeadless(bool headless);
    // The platform the game runs on: the desktop build is LinuxPlayer (tests may set another).
    static RuntimePlatform platform();
    static void SetPlatform(RuntimePlatform platform);
    static void Quit() { Engine::Instance().RequestQuit(); }
};

}  // namespace engine
