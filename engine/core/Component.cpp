/*
 * Runs the work a component does between engine calls: named messages, delayed calls, routines and
 * the enabled switch. Starting a routine or delayed call stores an entry and marks the component
 * busy with the engine; RunInvokes and RunRoutines later go through those entries against the
 * engine clock. Handlers and routine bodies may change the same lists or destroy the component, so
 * both passes work by index and test a Ref to themselves after each call. Memory for routine
 * frames comes from free lists kept per thread and size.
 */
#include "engine/core/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <iterator>
#include <typeinfo>

#include "engine/core/AddressSanitizer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace engine {

namespace detail {
double GameClock() { return Engine::Instance().clock().time; }
double RealClock() { return Engine::Instance().clock().realtime; }
int FrameCount() { return Engine::Instance().clock().frameCount; }
}  // namespace detail

namespace {
// A frame is rounded up to the first size that holds it: 300 bytes takes a 512 block, while 3000
// fits none and uses the plain heap. Keep these ascending, since SizeOfFrame stops at the first
// fit.
constexpr std::size_t kFrameSizes[] = {256, 512, 1024, 2048};
constexpr int kSizes = static_cast<int>(std::size(kFrameSizes));
// Under AddressSanitizer every frame comes from the heap and goes back to it, so a frame used
// after its routine ended is still caught.
constexpr bool kKeepFrames = !kAddressSanitizer;
// The link is written into the unused block itself, so keeping a block costs no other memory.
struct FreeFrame {
    FreeFrame* next;
};
// One list per size and thread, so taking and giving need no lock. A frame given back on another
// thread joins that thread's list.
thread_local FreeFrame* tFreeFrames[kSizes] = {};

int SizeOfFrame(std::size_t size) {
    if (!kKeepFrames) return -1;
    for (int i = 0; i < kSizes; ++i)
        if (size <= kFrameSizes[i]) return i;
    return -1;
}

void Keep(int sizeIndex, void* block) {
    auto* f = static_cast<FreeFrame*>(block);
    f->next = tFreeFrames[sizeIndex];
    tFreeFrames[sizeIndex] = f;
}
}  // namespace

// A new block gets the full size of its class, not the size asked for, because any later frame of
// that class may reuse it.
void* detail::TakeRoutineFrame(std::size_t size) {
    const int i = SizeOfFrame(size);
    if (i < 0) return ::operator new(size);
    if (FreeFrame* f = tFreeFrames[i]) {
        tFreeFrames[i] = f->next;
        return f;
    }
    return ::operator new(kFrameSizes[i]);
}

// The size must be the one the frame was taken with, as it alone decides between the heap and a
// list: 600 bytes came from a 1024 block and returns to that list.
void detail::GiveRoutineFrame(void* frame, std::size_t size) noexcept {
    const int i = SizeOfFrame(size);
    if (i < 0) ::operator delete(frame);
    else Keep(i, frame);
}

// Tops up each size to the count for the calling thread only; blocks already waiting are counted,
// so repeating the call adds none.
void ReserveRoutineFrames(std::size_t count) {
    if (!kKeepFrames) return;
    for (int i = 0; i < kSizes; ++i) {
        std::size_t kept = 0;
        for (const FreeFrame* f = tFreeFrames[i]; f; f = f->next) ++kept;
        for (; kept < count; ++kept) Keep(i, ::operator new(kFrameSizes[i]));
    }
}

Component::~Component() = default;

Transform& Component::transform() const { return mOwner->transform(); }
const std::string& Component::name() const { return mOwner->name; }

// The result points into one buffer per thread, which the next call of this version on that thread
// rewrites; copy it to keep it.
const char* Component::TypeName() const {
    // Fallback for classes without COMPONENT(): the demangled class name, cached per type.
    thread_local std::string buffer;
    int status = 0;
    char* d = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
    buffer = (status == 0 && d) ? d : typeid(*this).name();
    // The demangler allocates its result with malloc, so it is freed here; on failure this frees
    // null, which does nothing.
    std::free(d);
    return buffer.c_str();
}

bool Component::isActiveAndEnabled() const {
    return mEnabled && mOwner && mOwner->activeInHierarchy() && !mState.destroyed;
}

void Component::StartAgain() {
    mState.started = false;
    // If OnEnable has not run, nothing is queued: SetEnabled queues Start itself when it finds
    // started false.
    if (isActiveAndEnabled() && mState.enabledCalled) Engine::Instance().QueueStart(this);
}

void Component::SetEnabled(bool enabled) {
    if (mEnabled == enabled) return;
    mEnabled = enabled;
    SceneObject::NoteSwitch(mOwner);
    // Before Awake, or under an inactive object, only the flag changes and no callbacks run.
    if (!mOwner || mState.destroyed || !mState.awoken || !mOwner->activeInHierarchy()) return;
    Engine& e = Engine::Instance();
    if (enabled && !mState.enabledCalled) {
        // Set before OnEnable runs, so an OnEnable that disables its own component reaches the
        // branch below and gets its OnDisable.
        mState.enabledCalled = true;
        e.RegisterRunning(this);
        if (!mState.started) e.QueueStart(this);
        Engine::SafeCall("OnEnable", this, [this] { OnEnable(); });
    } else if (!enabled && mState.enabledCalled) {
        mState.enabledCalled = false;
        e.UnregisterRunning(this);
        Engine::SafeCall("OnDisable", this, [this] { OnDisable(); });
    }
}

Component::Calls& Component::calls() {
    if (!mCalls) mCalls = std::make_unique<Calls>();
    return *mCalls;
}

// Registering a name again replaces the handler in its slot, so the indexes held by waiting
// delayed calls stay right. A handler that replaces itself keeps running on the copy CallMessage
// holds.
void Component::RegisterMessage(const std::string& name, std::function<void(const MessageArg&)> fn) {
    auto handler = std::make_shared<const std::function<void(const MessageArg&)>>(std::move(fn));
    auto& messages = calls().messages;
    for (auto& [n, f] : messages)
        if (n == name) { f = std::move(handler); return; }
    if (messages.capacity() == 0) messages.reserve(4);  // a component registers a few
    messages.emplace_back(name, std::move(handler));
}

int Component::FindMessage(std::string_view name) const {
    if (!mCalls) return -1;
    for (size_t i = 0; i < mCalls->messages.size(); ++i)
        if (mCalls->messages[i].first == name) return static_cast<int>(i);
    return -1;
}

bool Component::HasMessage(std::string_view name) const { return FindMessage(name) >= 0; }

bool Component::CallMessage(size_t index, const MessageArg& arg) {
    auto fn = mCalls->messages[index].second;  // the handler may register more messages
    Engine::SafeCall(mCalls->messages[index].first.c_str(), this, [&] { (*fn)(arg); });
    return true;
}

bool Component::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    const int i = FindMessage(name);
    return i >= 0 && CallMessage(static_cast<size_t>(i), arg);
}

// The view points into the message list or the entry, so use it before either changes.
std::string_view Component::MethodOf(const InvokeEntry& e) const {
    return e.message >= 0 ? std::string_view(mCalls->messages[static_cast<size_t>(e.message)].first) : std::string_view(e.method);
}

void Component::AddInvoke(std::string_view method, double due, float rate, bool repeating) {
    // A method already registered is stored as an index with no name copied; otherwise the name is
    // kept for RunInvokes to look up.
    const int message = FindMessage(method);
    calls().invokes.push_back({message, message >= 0 ? std::string() : std::string(method), due, rate, repeating});
    Engine::Instance().MarkBusy(this);
}

void Component::Invoke(std::string_view method, float delay) {
    AddInvoke(method, Engine::Instance().clock().time + delay, 0.0f, false);
}

void Component::InvokeRepeating(std::string_view method, float delay, float rate) {
    // A rate of zero or less makes a single call.
    AddInvoke(method, Engine::Instance().clock().time + delay, rate, rate > 0.0f);
}

void Component::CancelInvoke() {
    if (mCalls) mCalls->invokes.clear();
}

void Component::KeepRoomForInvokes(size_t count) { calls().invokes.reserve(count); }

void Component::CancelInvoke(std::string_view method) {
    if (mCalls) std::erase_if(mCalls->invokes, [&](const InvokeEntry& e) { return MethodOf(e) == method; });
}

bool Component::IsInvoking() const { return mCalls && !mCalls->invokes.empty(); }

bool Component::IsInvoking(std::string_view method) const {
    if (!mCalls) return false;
    for (auto& e : mCalls->invokes)
        if (MethodOf(e) == method) return true;
    return false;
}

void Component::RunInvokes() {
    if (!mCalls || mCalls->invokes.empty()) return;
    auto& invokes = mCalls->invokes;
    const double now = Engine::Instance().clock().time;
    Ref<Component> self(this);
    // Entries are examined by index: a call may add or cancel invokes.
    for (size_t i = 0; i < invokes.size();) {
        InvokeEntry& e = invokes[i];
        if (e.due > now) { ++i; continue; }
        // A method registered after the call was asked for is found now.
        int message = e.message >= 0 ? e.message : FindMessage(e.method);
        std::string missing;
        if (message < 0) missing = e.method;
        // The entry is moved on or erased before the call, since the handler may change the list
        // and leave `e` dangling. Missed repeats are dropped: due 10 with rate 0.5 gives 10.5, but
        // if now is 11.3 the next is 11.8.
        if (e.repeating) {
            e.due += e.rate;
            if (e.due <= now) e.due = now + e.rate;
            ++i;
        } else {
            invokes.erase(invokes.begin() + static_cast<long>(i));
        }
        if (message >= 0) CallMessage(static_cast<size_t>(message), {});
        else Log::Warning(Str("Invoke: ", TypeName(), " on '", mOwner->name, "' has no method '", missing, "'"));
        // The call may have destroyed this component, and the list with it.
        if (!self) return;
    }
}

// Returns 0 when nothing starts; real ids begin at 1. A routine that ends in its first step still
// gets an id but is never stored.
RoutineId Component::StartRoutine(Routine routine) {
    if (!routine.valid()) return 0;
    if (!mOwner || !mOwner->activeInHierarchy()) {
        Log::Warning(Str("StartRoutine: '", mOwner ? mOwner->name : "?", "' is inactive; the routine does not start"));
        return 0;
    }
    RoutineId id = mNextRoutine++;
    RoutineEntry entry{id, std::move(routine), false};
    Ref<Component> self(this);
    if (!StepRoutine(entry) || !self) return id;
    calls().routines.push_back(std::move(entry));
    Engine::Instance().MarkBusy(this);
    return id;
}

void Component::ReserveRoutines(size_t count) { calls().routines.reserve(count); }

void Component::StopRoutine(RoutineId id) {
    if (!mCalls) return;
    // The entry stays in place because RunRoutines may be partway through the list. The flag
    // matters when a routine stops itself: its handle is moved out then, so Reset alone would not
    // reach it.
    for (auto& r : mCalls->routines)
        if (r.id == id) { r.stopped = true; r.routine.Reset(); }
}

void Component::StopAllRoutines() {
    if (!mCalls) return;
    for (auto& r : mCalls->routines) { r.stopped = true; r.routine.Reset(); }
}

bool Component::IsRoutineRunning(RoutineId id) const {
    if (!mCalls) return false;
    for (auto& r : mCalls->routines)
        if (r.id == id) return !r.routine.done();
    return false;
}

bool Component::StepRoutine(RoutineEntry& r) {
    auto h = r.routine.handle();
    if (!h || h.done()) return false;
    // Cleared so that no earlier wait remains once the body runs on.
    h.promise().wait = {};
    h.resume();
    if (h.promise().error) {
        try {
            std::rethrow_exception(h.promise().error);
        } catch (const std::exception& ex) {
            Log::Error(Str("Exception in routine of ", TypeName(), " on '", mOwner->name, "': ", ex.what()));
        } catch (...) {
            Log::Error(Str("Exception in routine of ", TypeName(), " on '", mOwner->name, "'"));
        }
        // A routine that threw counts as finished, so it is not resumed again.
        return false;
    }
    return !h.done();
}

void Component::RunRoutines() {
    if (!mCalls || mCalls->routines.empty()) return;
    auto& routines = mCalls->routines;
    Ref<Component> self(this);
    const auto& clock = Engine::Instance().clock();
    for (size_t i = 0; i < routines.size(); ++i) {
        auto h = routines[i].routine.handle();
        if (!h || h.done()) continue;
        const RoutineWait& w = h.promise().wait;
        // A wait is not tested in the frame it names: with w.frame 100 it is first looked at in
        // frame 101, even for zero seconds.
        if (w.kind != WaitKind::None && w.frame >= clock.frameCount) continue;
        bool ready = true;
        switch (w.kind) {
            case WaitKind::None:
            case WaitKind::NextFrame: ready = true; break;
            case WaitKind::GameSeconds: ready = clock.time >= w.until; break;
            case WaitKind::RealSeconds: ready = clock.realtime >= w.until; break;
            // A wait without a predicate, or below without an operation, is ready at once.
            case WaitKind::Until: ready = !w.predicate || w.predicate(); break;
            case WaitKind::Operation: ready = !w.operation || w.operation->isDone; break;
        }
        if (!ready) continue;
        // Move out while it runs: the routine may start others (which appends).
        Routine running = std::move(routines[i].routine);
        RoutineEntry tmp{routines[i].id, std::move(running), false};
        bool alive = StepRoutine(tmp);
        if (!self) return;
        // A routine stopped during its own step is not put back, and ends with tmp. The index
        // still holds, as entries are erased only after the loop.
        if (alive && !routines[i].stopped) routines[i].routine = std::move(tmp.routine);
    }
    std::erase_if(routines, [](const RoutineEntry& r) { return r.routine.done(); });
}

}  // namespace engine
