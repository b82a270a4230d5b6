// Routines: a component's C++20 coroutines that wait for game time, real time, a frame
// or a condition, and go on. They stop when their component's object is deactivated or destroyed.
//   Routine Blink() { co_await WaitForSeconds(0.5f); Hide(); }
//   StartRoutine(Blink());
#pragma once
#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

// A scene load or other work that finishes later; routines can wait for it.
struct AsyncOperation {
    bool isDone = false;
    float progress = 0.0f;
};

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds, Until, Operation };

namespace detail {
// A routine's frame comes from blocks of a few sizes kept by the thread: a routine started in
// play reuses the block of one that ended.
void* TakeRoutineFrame(std::size_t size);
void GiveRoutineFrame(void* frame, std::size_t size) noexcept;
}  // namespace detail

// Makes `count` blocks of each kept size now, so that many routines start without the heap.
void ReserveRoutineFrames(std::size_t count);

struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double until = 0;  // clock value for the seconds waits
    std::function<bool()> predicate;
    std::shared_ptr<AsyncOperation> operation;
    int frame = 0;  // the frame it began in: a wait never ends in that same frame
};

class Routine {
public:
    struct promise_type {
        static void* operator new(std::size_t size) { return detail::TakeRoutineFrame(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { detail::GiveRoutineFrame(frame, size); }
        RoutineWait wait;
        std::exception_ptr error;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : mHandle(h) {}
    Routine(Routine&& o) noexcept : mHandle(std::exchange(o.mHandle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { Reset(); mHandle = std::exchange(o.mHandle, {}); }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(mHandle); }
    bool done() const { return !mHandle || mHandle.done(); }
    Handle handle() const { return mHandle; }
    void Reset() {
        if (mHandle) mHandle.destroy();
        mHandle = {};
    }

private:
    Handle mHandle;
};

namespace detail {
int FrameCount();
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        wait.frame = FrameCount();
        h.promise().wait = std::move(wait);
    }
    void await_resume() const noexcept {}
};
double GameClock();
double RealClock();
}  // namespace detail

inline detail::WaitAwaiter NextFrame() { return {{WaitKind::NextFrame, 0, {}, {}}}; }
inline detail::WaitAwaiter WaitForSeconds(float s) { return {{WaitKind::GameSeconds, detail::GameClock() + s, {}, {}}}; }
inline detail::WaitAwaiter WaitForSecondsRealtime(float s) {
    return {{WaitKind::RealSeconds, detail::RealClock() + s, {}, {}}};
}
inline detail::WaitAwaiter WaitUntil(std::function<bool()> p) { return {{WaitKind::Until, 0, std::move(p), {}}}; }
inline detail::WaitAwaiter WaitFor(std::shared_ptr<AsyncOperation> op) {
    return {{WaitKind::Operation, 0, {}, std::move(op)}};
}

}  // namespace engine
