// InplaceFunction<R(Args...), Size>: a copyable callable kept inside the object when it fits in
// Size bytes (and moves without throwing), else on the heap; for callbacks made every frame.
//   InplaceFunction<void(int), 64> f = [this, n](int x) { Use(x + n); };
#pragma once
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

// Left undefined, so that anything but a function signature fails to compile.
template <typename Sig, size_t Size>
class InplaceFunction;

// The callable's type is known only in the constructor, which picks a table of functions for it;
// after that everything goes through mOps. A null mOps means empty, with nothing in mBuf to
// destroy. Otherwise mBuf holds the callable itself (InPlace) or a pointer to it (OnHeap).
template <typename R, typename... Args, size_t Size>
class InplaceFunction<R(Args...), Size> {
public:
    InplaceFunction() = default;
    InplaceFunction(std::nullptr_t) {}
    // Leaves InplaceFunction itself out, or copying a non-const one would pick this constructor
    // and wrap it in another layer.
    template <typename F>
        requires(!std::is_same_v<std::decay_t<F>, InplaceFunction> && std::is_invocable_r_v<R, std::decay_t<F>&, Args...>)
    InplaceFunction(F&& f) {
        using D = std::decay_t<F>;
        if constexpr (std::is_constructible_v<bool, const D&>) {
            if (!static_cast<bool>(f)) return;  // a null function pointer or an empty std::function
        }
        // With Size 64, a callable of 72 bytes goes to the heap and mBuf holds just its pointer.
        // One whose move may throw goes there too, because moving an InplaceFunction is noexcept.
        if constexpr (sizeof(D) <= Size && alignof(D) <= alignof(std::max_align_t) &&
                      std::is_nothrow_move_constructible_v<D>) {
            new (mBuf) D(std::forward<F>(f));
            mOps = &InPlace<D>::ops;
        } else {
            *reinterpret_cast<D**>(mBuf) = new D(std::forward<F>(f));
            mOps = &OnHeap<D>::ops;
        }
    }
    InplaceFunction(const InplaceFunction& o) : mOps(o.mOps) {
        if (mOps) mOps->copy(o.mBuf, mBuf);
    }
    InplaceFunction(InplaceFunction&& o) noexcept : mOps(o.mOps) {
        if (mOps) mOps->move(o.mBuf, mBuf);
        // The move has already destroyed or handed over what `o` held, so its destructor must find
        // it empty.
        o.mOps = nullptr;
    }
    InplaceFunction& operator=(const InplaceFunction& o) {
        if (this != &o) {
            Reset();
            if (o.mOps) o.mOps->copy(o.mBuf, mBuf);
            // Set after the copy: if that throws, the object stays empty and its destructor does
            // not touch a callable that was never built.
            mOps = o.mOps;
        }
        return *this;
    }
    InplaceFunction& operator=(InplaceFunction&& o) noexcept {
        if (this != &o) {
            Reset();
            if (o.mOps) o.mOps->move(o.mBuf, mBuf);
            mOps = o.mOps;
            o.mOps = nullptr;
        }
        return *this;
    }
    ~InplaceFunction() { Reset(); }

    explicit operator bool() const { return mOps != nullptr; }
    // Must not be called while empty. The callable is reached as non-const, so a mutable lambda
    // may change its own state through a const InplaceFunction.
    R operator()(Args... a) const { return mOps->call(const_cast<unsigned char*>(mBuf), std::forward<Args>(a)...); }

private:
    struct Ops {
        R (*call)(void* self, Args&&... a);
        void (*copy)(const void* from, void* to);
        void (*move)(void* from, void* to) noexcept;  // leaves `from` destroyed
        void (*destroy)(void* self) noexcept;
    };
    template <typename D>
    struct InPlace {
        static R Call(void* self, Args&&... a) { return (*static_cast<D*>(self))(std::forward<Args>(a)...); }
        static void Copy(const void* from, void* to) { new (to) D(*static_cast<const D*>(from)); }
        static void Move(void* from, void* to) noexcept {
            new (to) D(std::move(*static_cast<D*>(from)));
            static_cast<D*>(from)->~D();
        }
        static void Destroy(void* self) noexcept { static_cast<D*>(self)->~D(); }
        // One table for each callable type, shared by all the objects that hold it.
        static constexpr Ops ops{&Call, &Copy, &Move, &Destroy};
    };
    template <typename D>
    struct OnHeap {
        static D*& Ptr(void* self) { return *static_cast<D**>(self); }
        static R Call(void* self, Args&&... a) { return (*Ptr(self))(std::forward<Args>(a)...); }
        // A copy gets a callable of its own, so state changed in one is not seen in the other.
        static void Copy(const void* from, void* to) { *static_cast<D**>(to) = new D(**static_cast<D* const*>(from)); }
        // Only the pointer moves. The callable stays where it is, so nothing is allocated and
        // `from` has nothing left to destroy.
        static void Move(void* from, void* to) noexcept { *static_cast<D**>(to) = Ptr(from); }
        static void Destroy(void* self) noexcept { delete Ptr(self); }
        static constexpr Ops ops{&Call, &Copy, &Move, &Destroy};
    };
    void Reset() {
        if (mOps) mOps->destroy(mBuf);
        mOps = nullptr;
    }

    alignas(std::max_align_t) unsigned char mBuf[Size];
    const Ops* mOps = nullptr;
};

}  // namespace engine
