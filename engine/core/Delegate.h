// Delegates with identity and multicast events.
//   Delegate<void(int)> d(this, &Foo::OnHit);   // equals any other (this, &Foo::OnHit)
//   Event<int> ED_OnHit;  ED_OnHit += d;  ED_OnHit(3);  ED_OnHit -= d;
// A lambda delegate is equal only to its own copies; Event::Add returns a handle for removal.
// A member delegate whose target (an engine Object) is destroyed is skipped when called.
// Lambdas whose captures fit in 64 bytes are kept in the delegate itself, and an event keeps
// the room of removed listeners for new ones: timers and listeners set every shot allocate nothing.
#pragma once
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <functional>
#include <new>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/InplaceFunction.h"
#include "engine/core/Object.h"

namespace engine {

namespace detail {
inline uint64_t NextDelegateId() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

}  // namespace detail

template <typename Sig>
class Delegate;

template <typename R, typename... Args>
class Delegate<R(Args...)> {
public:
    Delegate() = default;
    Delegate(std::nullptr_t) {}

    // Member delegates keep the target and the method themselves (no allocation).
    template <typename C, typename M>
        requires std::is_member_function_pointer_v<M>
    Delegate(C* target, M method) {
        static_assert(sizeof(M) <= sizeof(mMethod), "member pointer too large");
        if (!target) return;
        mTarget = const_cast<void*>(static_cast<const void*>(target));
        std::memcpy(mMethod.data(), &method, sizeof(M));
        mMethodType = &typeid(M);
        mThunk = &CallMember<C, M>;
        if constexpr (std::is_base_of_v<Object, C>) mToken = static_cast<const Object*>(target)->lifeToken();
    }

    template <typename F>
        requires(!std::is_same_v<std::decay_t<F>, Delegate> && std::is_invocable_r_v<R, F, Args...> &&
                 !std::is_null_pointer_v<std::decay_t<F>>)
    Delegate(F&& f) : mFn(std::forward<F>(f)), mId(detail::NextDelegateId()) {}

    explicit operator bool() const { return mThunk || static_cast<bool>(mFn); }
    bool IsTargetAlive() const { return !mToken || mToken->alive; }
    const void* Target() const { return mTarget; }

    R operator()(Args... a) const {
        if (mThunk && IsTargetAlive()) return mThunk(*this, std::forward<Args>(a)...);
        if (mFn) return mFn(std::forward<Args>(a)...);
        if constexpr (std::is_void_v<R>) return;
        else return R{};
    }

    bool operator==(const Delegate& o) const {
        if (!*this || !o) return !*this && !o;
        if (mId || o.mId) return mId == o.mId;
        return mTarget == o.mTarget && mMethod == o.mMethod && *mMethodType == *o.mMethodType;
    }

private:
    template <typename C, typename M>
    static R CallMember(const Delegate& d, Args... a) {
        M method;
        std::memcpy(&method, d.mMethod.data(), sizeof(M));
        return (static_cast<C*>(d.mTarget)->*method)(std::forward<Args>(a)...);
    }

    InplaceFunction<R(Args...), 64> mFn;  // lambdas and other callables
    R (*mThunk)(const Delegate&, Args...) = nullptr;
    void* mTarget = nullptr;
    std::array<unsigned char, 16> mMethod{};
    const std::type_info* mMethodType = nullptr;
    uint64_t mId = 0;
    std::shared_ptr<LifeToken> mToken;
};

// Multicast event: listeners run in the order they were added; a listener may add or
// remove listeners (itself included) while the event is being raised.
template <typename... Args>
class Event {
public:
    using Listener = Delegate<void(Args...)>;
    using Handle = uint64_t;

    Event() = default;
    Event(const Event& o) { CopyFrom(o); }
    Event& operator=(const Event& o) {
        if (this != &o) { Clear(); CopyFrom(o); }
        return *this;
    }
    Event(Event&& o) noexcept { *this = std::move(o); }
    Event& operator=(Event&& o) noexcept {
        mEntries = std::move(o.mEntries);
        mLive = o.mLive;
        mNextHandle = o.mNextHandle;
        mRaising = o.mRaising;
        mDirty = o.mDirty;
        o.mEntries.clear();
        o.mLive = 0;
        return *this;
    }

    Handle Add(Listener l) {
        if (!l) return 0;
        Handle h = mNextHandle++;
        if (mLive == mEntries.size()) mEntries.push_back(std::make_unique<Entry>());
        *mEntries[mLive++] = Entry{std::move(l), h, false};
        return h;
    }
    // Removes the most recently added equal listener.
    void Remove(const Listener& l) {
        for (size_t i = mLive; i-- > 0;) {
            if (!mEntries[i]->removed && mEntries[i]->listener == l) { Drop(i); return; }
        }
    }
    void RemoveHandle(Handle h) {
        for (size_t i = 0; i < mLive; ++i)
            if (!mEntries[i]->removed && mEntries[i]->handle == h) { Drop(i); return; }
    }
    // Room for `count` listeners made now, so adding up to that many allocates nothing.
    void Reserve(size_t count) {
        mEntries.reserve(count);
        while (mEntries.size() < count) mEntries.push_back(std::make_unique<Entry>());
    }
    Event& operator+=(Listener l) { Add(std::move(l)); return *this; }
    Event& operator-=(const Listener& l) { Remove(l); return *this; }
    void Clear() {
        for (size_t i = 0; i < mLive; ++i) mEntries[i]->removed = true;
        if (mRaising) mDirty = true;
        else Compact();
    }
    bool HasListeners() const {
        for (size_t i = 0; i < mLive; ++i)
            if (!mEntries[i]->removed) return true;
        return false;
    }
    explicit operator bool() const { return HasListeners(); }

    // Raised only for the listeners present when it starts.
    void Invoke(Args... args) {
        size_t n = mLive;
        if (n == 0) return;
        ++mRaising;
        struct Guard { Event* e; ~Guard() { if (--e->mRaising == 0 && e->mDirty) e->Compact(); } } guard{this};
        for (size_t i = 0; i < n && i < mLive; ++i) {
            // Entries live on the heap: a listener that adds another does not move this one.
            const Entry& e = *mEntries[i];
            if (!e.removed) e.listener(args...);
        }
    }
    void operator()(Args... args) { Invoke(args...); }

private:
    struct Entry {
        Listener listener;
        Handle handle = 0;
        bool removed = false;
    };
    void Drop(size_t i) {
        mEntries[i]->removed = true;
        if (mRaising) mDirty = true;
        else Compact();
    }
    void CopyFrom(const Event& o) {
        for (size_t i = 0; i < o.mLive; ++i) {
            if (o.mEntries[i]->removed) continue;
            if (mLive == mEntries.size()) mEntries.push_back(std::make_unique<Entry>());
            *mEntries[mLive++] = *o.mEntries[i];
        }
        mNextHandle = std::max(mNextHandle, o.mNextHandle);
    }
    // The listeners left move to the front in their order; the removed ones keep their room
    // behind them for the next listeners (their delegates let go of now).
    void Compact() {
        size_t w = 0;
        for (size_t r = 0; r < mLive; ++r) {
            if (mEntries[r]->removed) mEntries[r]->listener = Listener();
            else std::swap(mEntries[w++], mEntries[r]);
        }
        mLive = w;
        mDirty = false;
    }

    std::vector<std::unique_ptr<Entry>> mEntries;  // [0, mLive) listeners, the rest spare
    size_t mLive = 0;
    Handle mNextHandle = 1;
    int mRaising = 0;
    bool mDirty = false;
};

}  // namespace engine
