/*
 * Drives the game frame by frame and keeps the lists of scenes, running components, pending
 * starts, destroys and loads that a frame works through. Run calls Tick, which goes through the
 * systems and the phase lists; the calls into them pass through SafeCall or Guarded, which count
 * the nesting in mCallDepth. That depth decides whether a scene load may run at once or must wait
 * for the outermost call to return. Components leave lists by having their slot nulled, so the
 * loops go by index and tolerate changes made by the code they call; CompactRunning closes the
 * gaps at the end of the frame.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/services/PlayerPrefs.h"

namespace engine {

// sInstance is set only once the constructor has finished, so nothing the constructor runs may
// call Instance(): it would enter this function again while its static is still being initialised.
Engine& Engine::Create() {
    static Engine engine;
    sInstance = &engine;
    return engine;
}

Engine::Engine() {
    mRunning.reserve(1024);
    mBusy.reserve(256);
    for (PhaseList& list : mPhases) list.slots.reserve(1024);
    mStartQueue.reserve(kStartRoom);
    mStartBatch.reserve(kStartRoom);
    mDestroyQueue.reserve(256);
}

// With an origin the log reads like "Exception in Type.Update on 'path': message"; without one
// only the name of the call is given. An origin that is no longer alive shows "?" because its
// object is then not asked for a path.
void Engine::ReportException(const char* what, const Component* origin, const char* message) {
    std::string where = origin ? Str(origin->TypeName(), ".", what, " on '",
                                     origin->IsAlive() ? origin->gameObject().Path() : std::string("?"), "'")
                               : std::string(what);
    Log::Error(Str("Exception in ", where, ": ", message));
}

// Reached from LeaveCall when the depth is back at 0. While a scene is being built it does
// nothing, and the requests stay queued.
void Engine::RunLoadsAskedDuringCall() {
    if (mLoadingScene) return;
    // Run the loads asked for during the call that just returned (not the next-frame ones).
    for (size_t i = 0; i < mPendingLoads.size();) {
        if (mPendingLoads[i].nextFrame) { ++i; continue; }
        // The entry is moved out and erased before the load runs, because LoadSceneNow may itself
        // add or run queued loads and change this vector. For the same reason the scan starts
        // again from 0 afterwards.
        PendingLoad load = std::move(mPendingLoads[i]);
        mPendingLoads.erase(mPendingLoads.begin() + static_cast<long>(i));
        LoadSceneNow(load.name, load.mode);
        if (load.op) { load.op->isDone = true; load.op->progress = 1.0f; }
        i = 0;
    }
}

// ---- running components ----------------------------------------------------------------

void Engine::RegisterRunning(Component* c) {
    // A second call for a component that is already running changes nothing. The index must be set
    // before MarkBusy, which ignores a component with no running slot.
    auto& st = c->state();
    if (st.activeIndex >= 0) return;
    st.activeIndex = static_cast<int>(mRunning.size());
    mRunning.push_back(c);
    if (c->HasPendingWork()) MarkBusy(c);
    st.lacking |= static_cast<uint16_t>(Component::kFrameCalls & ~c->FrameCalls());
    for (int i = 0; i < 3; ++i)
        if (c->Implements(mPhases[i].phase)) JoinPhase(c, i);
}

void Engine::JoinPhase(Component* c, int i) {
    PhaseList& list = mPhases[i];
    c->state().phaseIndex[i] = static_cast<int>(list.slots.size());
    list.slots.push_back(c);
}

// Nulls the slot instead of erasing it, so the stored indices of the other components stay right
// and a loop in progress keeps its place. The index is taken by reference and becomes -1, which
// makes a second call harmless.
void Engine::ClearSlot(PhaseList& list, int& index) {
    if (index < 0) return;
    list.slots[static_cast<size_t>(index)] = nullptr;
    index = -1;
    ++list.holes;
}

int Engine::PhaseListOf(Component::Phase phase) const {
    for (int i = 0; i < 3; ++i)
        if (mPhases[i].phase == phase) return i;
    return -1;
}

void Engine::RestFrom(Component* c, Component::Phase phase) {
    if (const int i = PhaseListOf(phase); i >= 0) ClearSlot(mPhases[i], c->state().phaseIndex[i]);
}

// Joins only when the component is running, is not in the list already and implements the call.
// Without the phaseIndex test it would sit in two slots and be called twice a frame.
void Engine::WakeFor(Component* c, Component::Phase phase) {
    auto& st = c->state();
    const int i = PhaseListOf(phase);
    if (i >= 0 && st.activeIndex >= 0 && st.phaseIndex[i] < 0 && c->Implements(phase)) JoinPhase(c, i);
}

void Engine::UnregisterRunning(Component* c) {
    auto& st = c->state();
    if (st.activeIndex < 0) return;
    // Must come before activeIndex is cleared, since the place in mBusy is found by searching for
    // that index.
    DropBusy(c);
    mRunning[static_cast<size_t>(st.activeIndex)] = nullptr;
    st.activeIndex = -1;
    ++mRunningHoles;
    for (int i = 0; i < 3; ++i) ClearSlot(mPhases[i], st.phaseIndex[i]);
}

namespace {
// The place in `busy` (ordered by running slot) where `c` is or would go.
std::vector<Component*>::iterator BusyPlace(std::vector<Component*>& busy, const Component* c) {
    // The binary search needs mBusy sorted by activeIndex. New running slots are handed out at the
    // end and compaction keeps their relative order, so existing entries never need sorting again.
    return std::lower_bound(busy.begin(), busy.end(), c->state().activeIndex,
                            [](const Component* b, int slot) { return b->state().activeIndex < slot; });
}
}  // namespace

// Example: mBusy holds slots 2, 5, 9 and mBusyNext is 2, so 9 comes next. Marking slot 3 inserts
// it at place 1 and moves mBusyNext to 3, which is still 9; without that step, slot 5 would run
// twice.
void Engine::MarkBusy(Component* c) {
    auto& st = c->state();
    if (st.busy || st.activeIndex < 0) return;
    st.busy = true;
    auto at = BusyPlace(mBusy, c);
    // One placed before the pass's place waits for the next frame, as it would in running order.
    if (static_cast<size_t>(at - mBusy.begin()) < mBusyNext) ++mBusyNext;
    mBusy.insert(at, c);
}

void Engine::DropBusy(Component* c) {
    if (!c->state().busy) return;
    c->state().busy = false;
    auto at = BusyPlace(mBusy, c);
    if (at == mBusy.end() || *at != c) return;
    // Taking out an entry the pass has already gone by shifts the rest down one, so the pass's
    // place moves down too, or the next component would be skipped.
    if (static_cast<size_t>(at - mBusy.begin()) < mBusyNext) --mBusyNext;
    mBusy.erase(at);
}

// Lists are closed up once a quarter of them are holes, so a frame that switches a few objects
// on and off does not walk them all.
void Engine::CompactRunning() {
    if (mRunningHoles > 0 && static_cast<size_t>(mRunningHoles) * 4 > mRunning.size()) {
        size_t w = 0;
        for (size_t r = 0; r < mRunning.size(); ++r) {
            if (Component* c = mRunning[r]) {
                c->state().activeIndex = static_cast<int>(w);
                mRunning[w++] = c;
            }
        }
        mRunning.resize(w);
        mRunningHoles = 0;
    }
    for (int i = 0; i < 3; ++i) {
        PhaseList& list = mPhases[i];
        if (list.holes == 0 || static_cast<size_t>(list.holes) * 4 <= list.slots.size()) continue;
        size_t w = 0;
        for (size_t r = 0; r < list.slots.size(); ++r) {
            if (Component* c = list.slots[r]) {
                c->state().phaseIndex[i] = static_cast<int>(w);
                list.slots[w++] = c;
            }
        }
        list.slots.resize(w);
        list.holes = 0;
    }
}

// The startQueued flag keeps a component from being in the queue twice; RunStarts clears it when
// it takes the component out.
void Engine::QueueStart(Component* c) {
    if (c->state().startQueued) return;
    c->state().startQueued = true;
    mStartQueue.emplace_back(c);
}

void Engine::RunStarts() {
    // Starts queued by a Start call land in mStartQueue and run in the next round of this loop.
    // The limit of 64 rounds stops a chain of objects that keep creating others from hanging the
    // frame; what is left stays queued for the next call.
    for (int guard = 0; guard < 64 && !mStartQueue.empty(); ++guard) {
        mStartBatch.swap(mStartQueue);
        for (auto& ref : mStartBatch) {
            Component* c = ref.get();
            if (!c) continue;
            c->state().startQueued = false;
            // A component that is switched off at this point leaves the queue without being
            // started, and has to be queued again to get its Start.
            if (c->state().started || !c->isActiveAndEnabled()) continue;
            // Set before the call, so a Start that throws is not tried again.
            c->state().started = true;
            SafeCall("Start", c, [c] { c->Start(); });
        }
        mStartBatch.clear();
        // A batch far past the usual room (a big map's objects, all made in one frame) gives
        // back what it took rather than holding it for the rest of the run.
        if (mStartBatch.capacity() > kStartRoomKept) {
            std::vector<Ref<Component>>().swap(mStartBatch);
            mStartBatch.reserve(kStartRoom);
        }
    }
}

// By index: a system may add another (systems register on first use) while they run.
template <typename F>
void Engine::ForEachSystem(F&& f) {
    for (size_t i = 0; i < mSystems.size(); ++i) f(mSystems[i]);
}

template <typename F>
void Engine::ForEachInPhase(int index, F&& f) {
    PhaseList& list = mPhases[index];
    // By index: calls may add (appended) or remove (slot cleared) components. A slot that still
    // holds its component after the call holds a live one.
    for (size_t i = 0; i < list.slots.size(); ++i) {
        Component* c = list.slots[i];
        // No frame call reaches a component before its Start. The size is read anew on each turn,
        // so one that joins the list during the pass is reached in the same pass if it has been
        // started by then.
        if (!c || !c->state().started) continue;
        if (c->Implements(list.phase)) {
            auto call = [&] { f(c); };
            Guarded(list.name, c, call);
        }
        // What Implements answers may change during the call, so it is asked again and the
        // component leaves the list once the answer is no. The slot is read from the vector again
        // because the call may have made it grow.
        if (list.slots[i] == c && !c->Implements(list.phase)) ClearSlot(list, c->state().phaseIndex[index]);
    }
}

// ---- the frame -------------------------------------------------------------------------

void Engine::Tick(double realDelta) {
    if (realDelta < 0) realDelta = 0;
    Clock& k = mClock;
    k.unscaledDeltaTime = realDelta;
    k.unscaledTime += realDelta;
    k.realtime += realDelta;
    // The cap applies before the scale: a 1 second hitch at time scale 0.5 gives about 0.333 * 0.5
    // = 0.167. The unscaled clocks above take the full second.
    double dt = std::min(realDelta, static_cast<double>(k.maximumDeltaTime)) * k.timeScale;
    k.deltaTime = dt;
    k.time += dt;
    ++k.frameCount;

    DrainInbound();
    ForEachSystem([&](EngineSystem* s) { SafeCall(s->SystemName(), nullptr, [s] { s->BeginFrame(); }); });

    // Asynchronous loads asked for before this frame.
    for (size_t i = 0; i < mPendingLoads.size();) {
        if (!mPendingLoads[i].nextFrame) { ++i; continue; }
        PendingLoad load = std::move(mPendingLoads[i]);
        mPendingLoads.erase(mPendingLoads.begin() + static_cast<long>(i));
        LoadSceneNow(load.name, load.mode);
        if (load.op) { load.op->isDone = true; load.op->progress = 1.0f; }
    }

    // Runs before the fixed steps, so components of the scenes just loaded are started in time for
    // this frame's FixedUpdate.
    RunStarts();

    // Time not used up by whole steps carries over: with a step of 0.02, a dt of 0.05 runs two
    // steps and leaves 0.01. The 1e-9 keeps rounding from putting off a step that is due.
    k.fixedAccumulator += dt;
    // Read once a frame, so a change to fixedDeltaTime during a step counts from the next frame. A
    // value near zero or below falls back to 0.02, as the loop could not work through its time
    // otherwise.
    const double step = k.fixedDeltaTime > 1e-6f ? k.fixedDeltaTime : 0.02;
    for (int n = 0; k.fixedAccumulator + 1e-9 >= step && n < 50; ++n) {
        k.inFixedStep = true;
        ForEachSystem([&](EngineSystem* s) { SafeCall(s->SystemName(), nullptr, [s, step] { s->FixedStep(static_cast<float>(step)); }); });
        ForEachInPhase(0, [](Component* c) { c->FixedUpdate(); });
        k.inFixedStep = false;
        k.fixedTime += step;
        k.fixedAccumulator -= step;
    }
    if (k.fixedAccumulator > step) k.fixedAccumulator = 0;  // too far behind: drop the backlog

    // Objects created during the fixed steps get their Start here, before the first Update that
    // could reach them.
    RunStarts();
    ForEachInPhase(1, [](Component* c) { c->Update(); });
    for (mBusyNext = 0; mBusyNext < mBusy.size();) {
        Component* c = mBusy[mBusyNext];
        // Dropping the entry at mBusyNext moves the following one into its place, so the loop goes
        // on without advancing.
        if (!c->HasPendingWork()) {
            DropBusy(c);
            continue;
        }
        // Advanced before the call, so that MarkBusy and DropBusy see the current component as
        // already passed and adjust the place correctly.
        ++mBusyNext;
        SafeCall("routine", c, [c] {
            // A delayed call may destroy its own component, so the Ref is checked before the
            // routines are touched.
            Ref<Component> alive(c);
            c->RunInvokes();
            if (alive) c->RunRoutines();
        });
    }
    // Back to 0 so that insertions and removals outside the pass do not shift it.
    mBusyNext = 0;
    ForEachInPhase(2, [](Component* c) { c->LateUpdate(); });
    ForEachSystem([&](EngineSystem* s) { SafeCall(s->SystemName(), nullptr, [s] { s->LateFrame(); }); });
    ForEachSystem([&](EngineSystem* s) { SafeCall(s->SystemName(), nullptr, [s] { s->Render(); }); });
    ForEachSystem([&](EngineSystem* s) { SafeCall(s->SystemName(), nullptr, [s] { s->EndFrame(); }); });

    RunDestroys(false);
    CompactRunning();
}

int Engine::Run(int maxFrames, bool paced) {
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    int frames = 0;
    while (!mQuitRequested && (maxFrames <= 0 || frames < maxFrames)) {
        const int target = Application::targetFrameRate();
        // Unpaced runs advance by this fixed amount however long a frame really takes, so at a
        // target of 50 each frame is 0.02 seconds.
        double delta = 1.0 / (target > 0 ? target : 60);  // unpaced frames, and the first one
        if (paced) {
            auto now = clock::now();
            if (frames > 0) delta = std::chrono::duration<double>(now - last).count();
            last = now;
        }
        Tick(delta);
        ++frames;
        if (paced) {
            int fps = Application::targetFrameRate();
            if (fps > 0) {
                // Counted from the start of the frame, so the time Tick took is part of the wait:
                // at 60 fps a 5 ms frame sleeps for about 11.7 ms. If the moment has already
                // passed, sleep_until returns at once.
                auto next = last + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
                std::this_thread::sleep_until(next);
            }
        }
    }
    return frames;
}

// ---- destroy ---------------------------------------------------------------------------

void Engine::QueueDestroy(SceneObject* o, Component* c, float delay) {
    // The delay counts in scaled time, so it stands still while the time scale is 0. A delay of 0
    // or less is due at the end of the current frame, or of the next one when asked for between
    // frames.
    mDestroyQueue.push_back({Ref<SceneObject>(o), Ref<Component>(c), mClock.time + std::max(0.0f, delay)});
}

void Engine::RunDestroys(bool all) {
    if (mDestroyQueue.empty()) return;
    // Destroys asked for by OnDestroy calls run in the same pass. The ones not due yet move up
    // in order and the rest is cut off once, so a thousand destroys cost a thousand steps.
    size_t kept = 0;
    for (size_t i = 0; i < mDestroyQueue.size(); ++i) {
        if (!all && mDestroyQueue[i].due > mClock.time + 1e-9) {
            if (kept != i) mDestroyQueue[kept] = std::move(mDestroyQueue[i]);
            ++kept;
            continue;
        }
        // Moved out first, because an OnDestroy may queue more destroys and make the vector
        // reallocate under a reference. Example: for due, later, due, the middle entry moves to
        // place 0, kept becomes 1 and everything from place 1 on is cut off.
        PendingDestroy d = std::move(mDestroyQueue[i]);
        if (SceneObject* o = d.object.get()) DestroyNow(o);
        if (Component* c = d.component.get()) DestroyNow(c);
    }
    if (kept < mDestroyQueue.size()) mDestroyQueue.erase(mDestroyQueue.begin() + static_cast<long>(kept), mDestroyQueue.end());
}

static void RetireComponent(Engine& e, Component* c) {
    auto& st = c->state();
    c->StopAllRoutines();
    c->CancelInvoke();
    if (st.enabledCalled) {
        // Cleared before OnDisable runs, so a destroy asked for inside it does not call OnDisable
        // a second time.
        st.enabledCalled = false;
        e.UnregisterRunning(c);
        Engine::SafeCall("OnDisable", c, [c] { c->OnDisable(); });
    }
    // Covers a component that was running without enabledCalled set, or that was registered again
    // during OnDisable; otherwise it does nothing.
    e.UnregisterRunning(c);
}

namespace {
// What a destroy walks, kept for the room of the next destroys: one pair of lists for each
// destroy running inside another (an OnDestroy may destroy at once). Objects live on the main
// thread.
struct DestroyLists {
    std::vector<SceneObject*> subtree;
    std::vector<Ref<Component>> comps;
};
// Held by pointer so that a nested destroy can add a pair without moving the one an outer destroy
// is still walking.
std::vector<std::unique_ptr<DestroyLists>> sDestroyLists;
size_t sDestroyDepth = 0;

struct DestroyListsInUse {
    DestroyLists& lists;
    DestroyListsInUse() : lists(Take()) {}
    ~DestroyListsInUse() {
        lists.subtree.clear();
        lists.comps.clear();
        --sDestroyDepth;
    }
    DestroyListsInUse(const DestroyListsInUse&) = delete;
    DestroyListsInUse& operator=(const DestroyListsInUse&) = delete;
    static DestroyLists& Take() {
        if (sDestroyDepth == sDestroyLists.size()) {
            // Room for a whole screen's objects from the start, so its destroy finds it.
            constexpr size_t kObjectRoom = 512, kComponentRoom = 2048;
            sDestroyLists.push_back(std::make_unique<DestroyLists>());
            sDestroyLists.back()->subtree.reserve(kObjectRoom);
            sDestroyLists.back()->comps.reserve(kComponentRoom);
        }
        return *sDestroyLists[sDestroyDepth++];
    }
};
}  // namespace

// Works in whole passes over the subtree: all objects are marked, then the components are retired,
// and only then do the OnDestroy calls begin. An OnDestroy therefore finds the other components of
// the subtree already disabled.
void Engine::DestroyNow(SceneObject* o) {
    if (!o || !o->IsAlive()) return;
    const DestroyListsInUse inUse;
    DestroyLists& lists = inUse.lists;
    std::vector<SceneObject*>& subtree = lists.subtree;
    // Kept as Refs because a callback may destroy a component at once, which removes it from its
    // object while these loops still run.
    std::vector<Ref<Component>>& comps = lists.comps;
    o->CollectSubtree(subtree);
    for (SceneObject* so : subtree)
        for (auto& c : so->components()) comps.emplace_back(c.get());
    for (SceneObject* so : subtree) so->MarkDestroyed();
    for (auto& r : comps)
        if (Component* c = r.get()) RetireComponent(*this, c);
    for (auto& r : comps) {
        Component* c = r.get();
        if (!c) continue;
        auto& st = c->state();
        if (st.awoken && !st.destroyed) {
            // Set before the call, so a nested destroy cannot run OnDestroy twice. A component
            // that was never awoken gets no OnDestroy, only the flag.
            st.destroyed = true;
            SafeCall("OnDestroy", c, [c] { c->OnDestroy(); });
        }
        st.destroyed = true;
    }
    // Unregisters once more in case an OnDestroy registered a component again; a pointer left in
    // the running lists would outlive the component.
    for (auto& r : comps)
        if (Component* c = r.get()) { UnregisterRunning(c); c->MarkDestroyed(); }
    std::unique_ptr<SceneObject> owned;
    if (SceneObject* p = o->parent()) owned = p->DetachChild(o);
    else if (Scene* s = o->scene()) owned = s->RemoveRoot(o);
    // `owned` frees the subtree here; an object that belonged nowhere is leaked on purpose.
}

void Engine::DestroyNow(Component* c) {
    if (!c || !c->IsAlive()) return;
    RetireComponent(*this, c);
    auto& st = c->state();
    if (st.awoken && !st.destroyed) {
        st.destroyed = true;
        SafeCall("OnDestroy", c, [c] { c->OnDestroy(); });
    }
    st.destroyed = true;
    UnregisterRunning(c);
    c->MarkDestroyed();
    // Must stay last: the component is taken off its object here, so c is not to be used
    // afterwards.
    c->gameObject().RemoveComponentNow(c);
}

// ---- scenes ----------------------------------------------------------------------------

const std::vector<Scene*>& Engine::loadedScenes() {
    // Rebuilt only when the set changes, so a loop over it may call it again.
    if (!mLoadedDirty) return mLoadedCache;
    mLoadedDirty = false;
    mLoadedCache.clear();
    for (auto& s : mScenes)
        if (s->isLoaded()) mLoadedCache.push_back(s.get());
    if (mRunLong) mLoadedCache.push_back(mRunLong.get());
    return mLoadedCache;
}

// Created on first use and kept outside mScenes, which is why a Single load, which empties
// mScenes, leaves its objects alone.
Scene* Engine::runLongScene() {
    if (!mRunLong) {
        mRunLong = std::make_unique<Scene>("DontDestroyOnLoad");
        mRunLong->SetLoaded(true);
        mLoadedDirty = true;
    }
    return mRunLong.get();
}

// A plain request runs at once only outside any guarded call and outside a load. Otherwise it is
// queued: LeaveCall runs it when the outermost call returns, or Tick does in the case of
// nextFrame.
void Engine::RequestSceneLoad(const std::string& name, LoadSceneMode mode, std::shared_ptr<AsyncOperation> op,
                              bool nextFrame) {
    if (!nextFrame && mCallDepth == 0 && !mLoadingScene) {
        LoadSceneNow(name, mode);
        if (op) { op->isDone = true; op->progress = 1.0f; }
        return;
    }
    mPendingLoads.push_back({name, mode, std::move(op), nextFrame});
}

void Engine::UnloadSceneNow(Scene* scene) {
    if (!scene) return;
    while (!scene->roots().empty()) {
        SceneObject* root = scene->roots().back().get();
        DestroyNow(root);
        // DestroyNow returns early for an object that is no longer alive, which would leave the
        // same root at the back for good. Taking it out here lets the loop end.
        if (!scene->roots().empty() && scene->roots().back().get() == root) scene->RemoveRoot(root);
    }
    scene->SetLoaded(false);
    mLoadedDirty = true;
    if (mActiveScene == scene) mActiveScene = nullptr;
    std::erase_if(mScenes, [scene](const std::unique_ptr<Scene>& s) { return s.get() == scene; });
    if (!mActiveScene && !mScenes.empty()) mActiveScene = mScenes.back().get();
}

Scene* Engine::LoadSceneNow(const std::string& name, LoadSceneMode mode) {
    // Read before anything is unloaded, so a missing or unreadable scene leaves the current ones
    // in place.
    auto doc = Resources::LoadJson("Scenes/" + name + ".scene");
    if (!doc || !doc->is_object()) {
        Log::Error(Str("LoadScene: scene '", name, "' was not found or does not parse"));
        return nullptr;
    }
    mLoadingScene = true;
    // Keeps the depth above 0 until LeaveCall at the end, so loads asked for by an OnDestroy or a
    // wake wait until this scene is fully activated.
    ++mCallDepth;
    if (mode == LoadSceneMode::Single) {
        while (!mScenes.empty()) UnloadSceneNow(mScenes.back().get());
    }
    auto scene = std::make_unique<Scene>(name);
    Scene* raw = scene.get();
    mScenes.push_back(std::move(scene));
    raw->SetLoaded(true);
    mLoadedDirty = true;
    if (mode == LoadSceneMode::Single || !mActiveScene) mActiveScene = raw;

    const std::string origin = "Scenes/" + name + ".scene.json";
    TemplateContext ctx(origin, nullptr);
    ctx.SetScene(raw);
    std::vector<Ref<SceneObject>> built;
    if (auto it = doc->find("objects"); it != doc->end() && it->is_array()) {
        for (const auto& node : *it) {
            auto obj = BuildFromNode(node, origin, doc, &ctx);
            if (!obj) continue;
            built.emplace_back(obj.get());
            raw->AddRoot(std::move(obj));
        }
    } else {
        Log::Warning(Str(origin, ": no \"objects\" list"));
    }
    // Comes after the loop so that references between objects can be resolved whatever their order
    // in the list.
    ctx.ResolveNow();
    mLoadingScene = false;
    // Every object of the scene exists before the first Awake.
    for (auto& r : built)
        if (SceneObject* o = r.get()) o->SetConstructing(false);
    // The active state is read at each object's turn, since the wake of an earlier one may have
    // switched it off or destroyed it.
    for (auto& r : built)
        if (SceneObject* o = r.get(); o && o->activeInHierarchy()) o->PropagateActivation(true);
    Log::Info(Str("Scene loaded: ", name, mode == LoadSceneMode::Additive ? " (additive)" : ""));
    // May run queued loads that free the new scene, so from here on raw is only compared and not
    // dereferenced.
    LeaveCall();
    // A wake in the scene may have loaded another in its place.
    for (auto& sc : mScenes)
        if (sc.get() == raw) return raw;
    return nullptr;
}

// ---- inbound messages and application state --------------------------------------------

void Engine::PostMessage(const std::string& objectName, const std::string& method, MessageArg arg) {
    std::lock_guard lock(mInboundMutex);
    mInbound.push_back({objectName, method, std::move(arg), {}});
}

void Engine::PostTask(std::function<void()> task) {
    std::lock_guard lock(mInboundMutex);
    mInbound.push_back({{}, {}, {}, std::move(task)});
}

void Engine::DrainInbound() {
    if (mDraining) return;  // a handler that drains again waits for the next frame
    {
        std::lock_guard lock(mInboundMutex);
        if (mInbound.empty()) return;
        // The batch is taken under the lock but handled without it, so handlers can post again
        // without a deadlock. What they post waits for the next drain.
        mInboundBatch.swap(mInbound);
    }
    mDraining = true;
    for (auto& m : mInboundBatch) {
        if (m.task) {
            SafeCall("posted task", nullptr, m.task);
            continue;
        }
        auto targets = SceneObject::FindAllNamed(m.object);
        if (targets.empty()) {
            Log::Warning(Str("Message '", m.method, "' to '", m.object, "': no such object"));
            continue;
        }
        // When several objects share the name, only the first one found gets the message.
        targets.front()->SendMessage(m.method, m.arg);
    }
    mInboundBatch.clear();
    mDraining = false;
}

template <typename F>
static void ForEveryComponent(Engine& e, const char* what, F f) {
    // A snapshot is taken first because the calls may create or destroy objects and scenes. Each
    // component is checked again at its turn.
    std::vector<Ref<Component>> all;
    for (Scene* s : e.loadedScenes())
        for (auto& root : s->roots()) {
            for (Component* c : root->GetComponentsInChildren<Component>(false)) all.emplace_back(c);
        }
    for (auto& r : all)
        if (Component* c = r.get(); c && c->isActiveAndEnabled()) Engine::SafeCall(what, c, [&] { f(c); });
}

void Engine::SetFocus(bool focused) {
    ForEveryComponent(*this, "OnApplicationFocus", [focused](Component* c) { c->OnApplicationFocus(focused); });
}

void Engine::SetPaused(bool paused) {
    ForEveryComponent(*this, "OnApplicationPause", [paused](Component* c) { c->OnApplicationPause(paused); });
}

// The store is saved after the components and systems had their call, so what they write there on
// quitting is included. Run stops at its next check of the flag.
void Engine::Quit() {
    ForEveryComponent(*this, "OnApplicationQuit", [](Component* c) { c->OnApplicationQuit(); });
    ForEachSystem([&](EngineSystem* s) { SafeCall(s->SystemName(), nullptr, [s] { s->OnQuit(); }); });
    PlayerPrefs::Save();
    mQuitRequested = true;
}

// ---- systems and reset -----------------------------------------------------------------

void Engine::AddSystem(EngineSystem* system) {
    if (!system) return;
    for (auto* s : mSystems)
        if (s == system) return;
    // The new system goes after those of equal order, so ties run in the order they were added.
    // With orders 0, 10, 20, another 10 lands between 10 and 20.
    auto it = mSystems.begin();
    while (it != mSystems.end() && (*it)->Order() <= system->Order()) ++it;
    mSystems.insert(it, system);
}

// Only the pointer is dropped; the engine does not own or delete systems.
void Engine::RemoveSystem(EngineSystem* system) { std::erase(mSystems, system); }

void Engine::Reset() {
    // Keeps loads asked for by OnDestroy calls from running during the teardown; they are queued
    // and thrown away by the second clear below.
    ++mCallDepth;
    mPendingLoads.clear();
    while (!mScenes.empty()) UnloadSceneNow(mScenes.back().get());
    if (mRunLong) {
        while (!mRunLong->roots().empty()) {
            SceneObject* root = mRunLong->roots().back().get();
            DestroyNow(root);
            if (!mRunLong->roots().empty() && mRunLong->roots().back().get() == root) mRunLong->RemoveRoot(root);
        }
    }
    mCallDepth = 0;
    mLoadingScene = false;
    mDraining = false;
    mLoadedDirty = true;
    mPendingLoads.clear();
    mDestroyQueue.clear();
    mStartQueue.clear();
    mStartBatch.clear();
    mRunning.clear();
    mRunningHoles = 0;
    // Must come before the list is cleared: with the flag left on, MarkBusy would turn the
    // component away later.
    for (Component* c : mBusy) c->state().busy = false;
    mBusy.clear();
    mBusyNext = 0;
    for (PhaseList& list : mPhases) {
        list.slots.clear();
        list.holes = 0;
    }
    mActiveScene = nullptr;
    {
        std::lock_guard lock(mInboundMutex);
        mInbound.clear();
    }
    mClock = Clock{};
    mQuitRequested = false;
    // Comes last, so systems reset themselves against an engine that is already empty.
    ForEachSystem([](EngineSystem* s) { s->OnReset(); });
}

EngineStats Engine::Stats() const {
    EngineStats st;
    for (auto* c : mRunning)
        if (c) ++st.runningComponents;
    std::vector<SceneObject*> all;
    auto count = [&](const Scene& s) {
        for (auto& r : s.roots()) { all.clear(); r->CollectSubtree(all); st.objects += static_cast<int>(all.size()); }
    };
    for (auto& s : mScenes) count(*s);
    if (mRunLong) count(*mRunLong);
    return st;
}

// ---- Application -----------------------------------------------------------------------

namespace {
struct AppState {
    std::filesystem::path dataPath;
    int targetFrameRate = 60;
    bool editor = false;
    bool headless = false;
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
};
// A static inside the function is built on first use, so the settings can be read or set during
// static initialisation elsewhere.
AppState& app() {
    static AppState s;
    return s;
}
}  // namespace

const std::filesystem::path& Application::persistentDataPath() {
    auto& s = app();
    // Worked out once and kept, so later changes to the environment are not seen. A path set
    // beforehand wins, and setting an empty one makes the next call work it out again.
    if (s.dataPath.empty()) {
        if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) s.dataPath = std::filesystem::path(xdg) / "goldshot";
        else if (const char* home = std::getenv("HOME"); home && *home)
            s.dataPath = std::filesystem::path(home) / ".local" / "share" / "goldshot";
        else s.dataPath = std::filesystem::temp_directory_path() / "goldshot";
    }
    return s.dataPath;
}
void Application::SetPersistentDataPath(const std::filesystem::path& p) { app().dataPath = p; }
int Application::targetFrameRate() { return app().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { app().targetFrameRate = fps; }
bool Application::isEditor() { return app().editor; }
void Application::SetIsEditor(bool e) { app().editor = e; }
RuntimePlatform Application::platform() { return app().platform; }
void Application::SetPlatform(RuntimePlatform p) { app().platform = p; }

bool Application::isHeadless() { return app().headless; }
void Application::SetHeadless(bool h) { app().headless = h; }

}  // namespace engine
