// TimerManager: one-shot and repeating timers in whole milliseconds of scaled game time
// (so bullet time stretches them) or in frames. Timer records are pooled.
//   auto* tm = Singleton<TimerManager>::Instance();
//   tm->DoOnce(600, Handler<>(this, &GameScene::OnWin));
//   tm->DoLoop(500, 1000, Handler<int>(this, &Panel::Tick), {std::any(3)});
//   tm->ClearTimer(Handler<>(this, &GameScene::OnWin));
// A late pass runs a repeating timer once per elapsed period, keeping its phase.
#pragma once
#include <any>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/core/Delegate.h"
#include "framework/Singleton.h"

template <typename... Ts>
using Handler = engine::Delegate<void(Ts...)>;

class IAnimatable {
public:
    virtual ~IAnimatable() = default;
    virtual void AdvanceTime() = 0;
};

class TimerManager : public Singleton<TimerManager>, public IAnimatable {
    COMPONENT(TimerManager)
public:
    using Task = engine::Delegate<void()>;
    using Args = std::vector<std::any>;

    struct TimerHandler {
        int repeatRate = 0;
        bool repeat = false;
        bool userFrame = false;
        int64_t exeTime = 0;
        Handler<> method;                      // plain callbacks
        std::any genericMethod;                // Handler<T1..T3> callbacks
        void (*invoke)(const std::any&, const Args&) = nullptr;
        bool (*equals)(const std::any&, const std::any&) = nullptr;
        Args args;
        uint32_t generation = 0;               // bumped whenever the record is cancelled
        bool HasMethod() const { return static_cast<bool>(method) || genericMethod.has_value(); }
        void Clear();
    };

    TimerManager();
    ~TimerManager() override;

    Handler<> DoOnce(int delay, Handler<> method) { return Create(false, false, delay, 0, std::move(method)); }
    Handler<> DoLoop(int delay, int repeatRate, Handler<> method) {
        return Create(false, true, delay, repeatRate, std::move(method));
    }
    Handler<> DoFrameOnce(int delay, Handler<> method) { return Create(true, false, delay, 0, std::move(method)); }
    Handler<> DoFrameLoop(int delay, int repeatRate, Handler<> method) {
        return Create(true, true, delay, repeatRate, std::move(method));
    }
    template <typename... Ts>
    Handler<Ts...> DoOnce(int delay, Handler<Ts...> method, Args args) {
        return CreateGeneric(false, false, delay, 0, std::move(method), std::move(args));
    }
    template <typename... Ts>
    Handler<Ts...> DoLoop(int delay, int repeatRate, Handler<Ts...> method, Args args) {
        return CreateGeneric(false, true, delay, repeatRate, std::move(method), std::move(args));
    }
    template <typename... Ts>
    Handler<Ts...> DoFrameOnce(int delay, Handler<Ts...> method, Args args) {
        return CreateGeneric(true, false, delay, 0, std::move(method), std::move(args));
    }
    template <typename... Ts>
    Handler<Ts...> DoFrameLoop(int delay, int repeatRate, Handler<Ts...> method, Args args) {
        return CreateGeneric(true, true, delay, repeatRate, std::move(method), std::move(args));
    }

    // Cancels the first scheduled timer (in scheduling order) whose callback equals method.
    void ClearTimer(const Handler<>& method);
    template <typename... Ts>
    void ClearTimer(const Handler<Ts...>& method) {
        if (!method) return;
        std::any probe = method;
        ClearFirst([&](const TimerHandler& h) { return h.equals == &Equals<Ts...> && Equals<Ts...>(h.genericMethod, probe); });
    }
    void ClearAllTimer();
    // Cancels every scheduled timer whose callback equals method in every live timer service,
    // creating none: safe while objects are being torn down.
    static void ClearEverywhere(const Handler<>& method);

    int64_t CurrentTime() const;
    static void RemoveTimerMgr(TimerManager* timerMgr);
    // Calls task once after delay seconds of game time, in a routine of behaviour.
    void Schedule(engine::Component* behaviour, float delay, Task task);

    void AdvanceTime() override;
    // One pass of every timer service (the singletons' per-frame step).
    static void AdvanceAll();

    // Room for `count` timers at once, made now, so scheduling up to that many allocates nothing.
    void Reserve(size_t count);

    size_t scheduledCount() const { return _handlers.size() - _holes; }
    size_t pooledCount() const { return _pool.size(); }

    static inline std::vector<IAnimatable*> timerList;
    engine::Ref<engine::Component> behaviour;

private:
    TimerHandler& Take(bool useFrame, bool repeat, int delay, int repeatRate);
    Handler<> Create(bool useFrame, bool repeat, int delay, int repeatRate, Handler<> method);
    template <typename... Ts>
    Handler<Ts...> CreateGeneric(bool useFrame, bool repeat, int delay, int repeatRate, Handler<Ts...> method, Args args) {
        if (!method) return {};
        TimerHandler& h = Take(useFrame, repeat, delay, repeatRate);
        h.genericMethod = method;
        h.invoke = &Invoke<Ts...>;
        h.equals = &Equals<Ts...>;
        h.args = std::move(args);
        return method;
    }
    template <typename... Ts>
    static bool Equals(const std::any& a, const std::any& b) {
        auto* x = std::any_cast<Handler<Ts...>>(&a);
        auto* y = std::any_cast<Handler<Ts...>>(&b);
        return x && y && *x == *y;
    }
    template <typename... Ts>
    static void Invoke(const std::any& m, const Args& args) {
        InvokeWith<Ts...>(std::any_cast<const Handler<Ts...>&>(m), args, std::index_sequence_for<Ts...>{});
    }
    template <typename... Ts, size_t... I>
    static void InvokeWith(const Handler<Ts...>& m, const Args& args, std::index_sequence<I...>) {
        if (args.size() < sizeof...(Ts)) throw std::invalid_argument("timer callback given too few arguments");
        m(std::any_cast<std::decay_t<Ts>>(args[I])...);
    }
    template <typename Pred>
    void ClearFirst(Pred pred) {
        for (size_t i = 0; i < _handlers.size(); ++i)
            if (_handlers[i] && pred(*_handlers[i])) { RemoveAt(i); return; }
    }
    void RemoveAt(size_t index);
    void RunDue(size_t index, int64_t now);
    static engine::Routine DoTask(float delay, Task task);

    std::vector<std::unique_ptr<TimerHandler>> _pool;
    // In scheduling order. A record cancelled during a pass leaves an empty place, closed up
    // when the pass ends, so a pass that runs many timers does not shift the list for each.
    std::vector<std::unique_ptr<TimerHandler>> _handlers;
    size_t _holes = 0;
    int _currFrame = 0;
    bool _inPass = false;
    // No record is due before these (a bound: a cancelled record may have set it), so a pass
    // with nothing due walks nothing.
    int64_t _earliestTime = 0, _earliestFrame = 0;
    // A record cancelled while its own callback runs is pooled only once the callback returns.
    TimerHandler* _running = nullptr;
    std::unique_ptr<TimerHandler> _runningReleased;
};
