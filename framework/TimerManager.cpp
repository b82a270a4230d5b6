/*
 * Runs callbacks on game time in milliseconds or on a count of passes. Take fills a pooled record
 * and appends it to _handlers; AdvanceAll calls AdvanceTime on the services in timerList, which
 * walks the records and hands the due ones to RunDue. Removal during a pass leaves a null hole so
 * that indexes stay valid, and the holes are erased when the pass ends. The earliest due values
 * let a pass with nothing due return without a walk.
 */
#include "framework/TimerManager.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"

using namespace engine;

REGISTER_COMPONENT(TimerManager);

// Leaves generation alone: RunDue compares it to notice a cancelled record, so it must outlive
// reuse.
void TimerManager::TimerHandler::Clear() {
    method = nullptr;
    genericMethod.reset();
    invoke = nullptr;
    equals = nullptr;
    args.clear();
}

TimerManager::TimerManager() { timerList.push_back(this); }

TimerManager::~TimerManager() { RemoveTimerMgr(this); }

void TimerManager::RemoveTimerMgr(TimerManager* timerMgr) {
    std::erase(timerList, static_cast<IAnimatable*>(timerMgr));
}

int64_t TimerManager::CurrentTime() const { return static_cast<int64_t>(Time::time() * 1000.0f); }

TimerManager::TimerHandler& TimerManager::Take(bool useFrame, bool repeat, int delay, int repeatRate) {
    // With a period of 0 the catch-up loop in RunDue would never get past the current time.
    if (repeat && repeatRate <= 0) {
        Log::Warning(Str("TimerManager: repeating timer with period ", repeatRate, " runs every 1 ", useFrame ? "frame" : "ms"));
        repeatRate = 1;
    }
    std::unique_ptr<TimerHandler> h;
    if (!_pool.empty()) {
        h = std::move(_pool.back());
        _pool.pop_back();
    } else {
        h = std::make_unique<TimerHandler>();
    }
    h->repeat = repeat;
    h->userFrame = useFrame;
    h->repeatRate = repeatRate;
    // At 5000 ms a delay of 200 is due at 5200; at frame 10 a delay of 3 is due at frame 13.
    h->exeTime = (useFrame ? _currFrame : CurrentTime()) + delay;
    int64_t& earliest = useFrame ? _earliestFrame : _earliestTime;
    earliest = std::min(earliest, h->exeTime);
    _handlers.push_back(std::move(h));
    return *_handlers.back();
}

void TimerManager::Reserve(size_t count) {
    _handlers.reserve(count);
    _pool.reserve(count + 1);  // the one running may come back beside them
    while (_pool.size() + _handlers.size() < count) _pool.push_back(std::make_unique<TimerHandler>());
}

Handler<> TimerManager::Create(bool useFrame, bool repeat, int delay, int repeatRate, Handler<> method) {
    if (!method) return {};
    TimerHandler& h = Take(useFrame, repeat, delay, repeatRate);
    h.method = method;
    return method;
}

void TimerManager::ClearTimer(const Handler<>& method) {
    if (!method) return;
    ClearFirst([&](const TimerHandler& h) { return h.method && h.method == method; });
}

void TimerManager::ClearEverywhere(const Handler<>& method) {
    if (!method) return;
    for (IAnimatable* service : timerList) {
        auto* timers = dynamic_cast<TimerManager*>(service);
        if (!timers) continue;
        // Starts one above the count so the body runs at least once, and ends when a call removes
        // nothing. With 3 timers, 2 of them matching, the counts go 3, 2, 1, 1 over three calls.
        for (size_t before = timers->scheduledCount() + 1; timers->scheduledCount() < before;) {
            before = timers->scheduledCount();
            timers->ClearTimer(method);
        }
    }
}

void TimerManager::ClearAllTimer() {
    // Walks backwards because RemoveAt erases outside a pass, which shifts only the later indexes.
    // Inside a pass it meets holes, hence the null check.
    for (size_t i = _handlers.size(); i-- > 0;)
        if (i < _handlers.size() && _handlers[i]) RemoveAt(i);
}

void TimerManager::RemoveAt(size_t index) {
    std::unique_ptr<TimerHandler> h = std::move(_handlers[index]);
    if (_inPass) ++_holes;
    else _handlers.erase(_handlers.begin() + static_cast<long>(index));
    ++h->generation;
    // The running record's callable is still executing, so clearing it now would destroy it
    // mid-call. It is parked here, and Running's destructor clears and pools it.
    if (h.get() == _running) {
        _runningReleased = std::move(h);
        return;
    }
    h->Clear();
    _pool.push_back(std::move(h));
}

void TimerManager::RunDue(size_t index, int64_t now) {
    TimerHandler* h = _handlers[index].get();
    struct Running {
        TimerManager& tm;
        TimerHandler* previous;
        ~Running() {
            tm._running = previous;
            if (tm._runningReleased) {
                tm._runningReleased->Clear();
                tm._pool.push_back(std::move(tm._runningReleased));
            }
        }
    } running{*this, _running};
    _running = h;
    auto call = [h] {
        if (h->method) h->method();
        else if (h->invoke) h->invoke(h->genericMethod, h->args);
    };
    if (h->repeat) {
        // Once per elapsed period; stops when the callback cancels this timer.
        const uint32_t generation = h->generation;
        // Due at 1000 with a period of 100 and now at 1250, it runs three times and is next due at
        // 1300. Stepping from the due time, not from now, keeps late frames from adding drift.
        do {
            h->exeTime += h->repeatRate;
            call();
        } while (h->generation == generation && h->exeTime <= now);
    } else {
        // Cancelled before it runs, so the callback may schedule the same delegate again.
        RemoveAt(index);
        call();
    }
}

void TimerManager::AdvanceTime() {
    if (_inPass) {
        Log::Warning("TimerManager: AdvanceTime called from inside a timer callback; ignored");
        return;
    }
    ++_currFrame;
    // Game time stands still during a pass.
    const int64_t nowTime = CurrentTime();
    if (nowTime < _earliestTime && _currFrame < _earliestFrame) return;
    struct Pass {
        TimerManager& tm;
        bool walked = false;
        ~Pass() {
            // A pass cut short left records unseen: the next one walks them all.
            if (!walked) tm._earliestTime = tm._earliestFrame = INT64_MIN;
            tm._inPass = false;
            if (tm._holes) std::erase(tm._handlers, nullptr);
            tm._holes = 0;
        }
    } pass{*this};
    _inPass = true;
    // Records scheduled during the pass lower these themselves.
    _earliestTime = _earliestFrame = INT64_MAX;
    // The size is read each time round, so a timer scheduled by a callback is seen in this same
    // pass, and with no delay it also runs in it.
    for (size_t i = 0; i < _handlers.size(); ++i) {
        if (!_handlers[i]) continue;
        TimerHandler& h = *_handlers[i];
        const int64_t now = h.userFrame ? _currFrame : nowTime;
        if (now >= h.exeTime) RunDue(i, now);
        // Fetched again because the callback may have removed the record.
        if (const TimerHandler* left = _handlers[i].get()) {
            int64_t& earliest = left->userFrame ? _earliestFrame : _earliestTime;
            earliest = std::min(earliest, left->exeTime);
        }
    }
    pass.walked = true;
}

void TimerManager::AdvanceAll() {
    // By index: a service destroyed during a pass leaves the list.
    for (size_t i = 0; i < timerList.size(); ++i) timerList[i]->AdvanceTime();
}

// task is taken by value so that the coroutine owns it through the wait.
Routine TimerManager::DoTask(float delay, Task task) {
    co_await WaitForSeconds(delay);
    task();
}

void TimerManager::Schedule(Component* target, float delay, Task task) {
    behaviour = target;
    if (!target) return;
    target->StartRoutine(DoTask(delay, std::move(task)));
}
