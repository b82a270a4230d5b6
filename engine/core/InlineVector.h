// A vector that keeps its first N elements inside itself, so a short list made, copied and
// dropped calls the heap only when it grows past N. The std::vector calls a short list uses.
#pragma once
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <utility>

namespace engine {

// mData points either at mInline or at a heap block of mCapacity elements, and comparing it with
// Inline() is how the two are told apart. The first mSize slots hold live objects and the rest is
// raw memory. Growing moves the elements, so pointers, references and iterators from before it no
// longer hold.
template <typename T, size_t N>
class InlineVector {
    static_assert(N > 0);
public:
    using value_type = T;
    using size_type = size_t;
    using iterator = T*;
    using const_iterator = const T*;
    using reference = T&;
    using const_reference = const T&;

    InlineVector() = default;
    InlineVector(std::initializer_list<T> items) { insert(end(), items.begin(), items.end()); }
    template <typename It>
    InlineVector(It first, It last) { insert(end(), first, last); }
    InlineVector(const InlineVector& other) { insert(end(), other.begin(), other.end()); }
    // The member initializers have already made *this empty and inline, as TakeFrom needs.
    InlineVector(InlineVector&& other) noexcept { TakeFrom(other); }
    InlineVector& operator=(const InlineVector& other) {
        if (this != &other) {
            // Keeps a heap block already held, so assigning again and again need not allocate.
            clear();
            insert(end(), other.begin(), other.end());
        }
        return *this;
    }
    InlineVector& operator=(InlineVector&& other) noexcept {
        if (this != &other) {
            clear();
            // Release only gives back memory, so the elements must be destroyed before it.
            Release();
            TakeFrom(other);
        }
        return *this;
    }
    ~InlineVector() {
        clear();
        Release();
    }

    iterator begin() { return mData; }
    iterator end() { return mData + mSize; }
    const_iterator begin() const { return mData; }
    const_iterator end() const { return mData + mSize; }
    size_t size() const { return mSize; }
    size_t capacity() const { return mCapacity; }
    bool empty() const { return mSize == 0; }
    T& operator[](size_t i) { return mData[i]; }
    const T& operator[](size_t i) const { return mData[i]; }
    T& front() { return mData[0]; }
    const T& front() const { return mData[0]; }
    T& back() { return mData[mSize - 1]; }
    const T& back() const { return mData[mSize - 1]; }

    // Only ever grows. The old elements are moved out and destroyed before Release frees their
    // block; Release also resets mData and mCapacity, so the new values are set after it.
    void reserve(size_t wanted) {
        if (wanted <= mCapacity) return;
        T* grown = std::allocator<T>().allocate(wanted);
        std::uninitialized_move(begin(), end(), grown);
        std::destroy(begin(), end());
        Release();
        mData = grown;
        mCapacity = wanted;
    }
    template <typename... Args>
    T& emplace_back(Args&&... args) {
        if (mSize == mCapacity) {
            // The new element may be made from one of ours: make it before moving them.
            T made(std::forward<Args>(args)...);
            // With N = 4 the room goes 4, 8, 16.
            reserve(mCapacity * 2);
            return *::new (static_cast<void*>(mData + mSize++)) T(std::move(made));
        }
        return *::new (static_cast<void*>(mData + mSize++)) T(std::forward<Args>(args)...);
    }
    void push_back(const T& item) { emplace_back(item); }
    void push_back(T&& item) { emplace_back(std::move(item)); }
    // Puts [first, last) before `at`, in order.
    template <typename It>
    iterator insert(const_iterator at, It first, It last) {
        // Kept as an index, since emplace_back may move the storage and leave `at` pointing at the
        // old one.
        const size_t offset = static_cast<size_t>(at - begin());
        const size_t before = mSize;
        for (; first != last; ++first) emplace_back(*first);
        // The new items were added at the end and are now turned into place: x, y put at 1 in a,
        // b, c gives a, b, c, x, y and then a, x, y, b, c.
        std::rotate(begin() + offset, begin() + before, end());
        return begin() + offset;
    }
    // Needs a list that is not empty, as mSize has no sign and would wrap round from 0.
    void pop_back() { std::destroy_at(mData + --mSize); }
    void clear() {
        std::destroy(begin(), end());
        mSize = 0;
    }

    friend bool operator==(const InlineVector& a, const InlineVector& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    T* Inline() { return std::launder(reinterpret_cast<T*>(mInline)); }
    void Release() {
        // deallocate must be given the count that was allocated, which is mCapacity while on the
        // heap.
        if (mData != Inline()) std::allocator<T>().deallocate(mData, mCapacity);
        mData = Inline();
        mCapacity = N;
    }
    // Takes `other`'s elements into an empty *this holding its own room; `other` is left empty.
    void TakeFrom(InlineVector& other) {
        // A heap block changes hands by its pointer, without touching the elements.
        if (other.mData != other.Inline()) {
            mData = std::exchange(other.mData, other.Inline());
            mCapacity = std::exchange(other.mCapacity, N);
            mSize = std::exchange(other.mSize, 0);
            return;
        }
        // Inline elements live inside `other`, so they are moved one by one; with the same N on
        // both sides they fit.
        std::uninitialized_move(other.begin(), other.end(), mData);
        mSize = other.mSize;
        other.clear();
    }

    alignas(T) unsigned char mInline[N * sizeof(T)];
    // Points into the object itself, so a bytewise copy would still refer to the source's storage.
    T* mData = Inline();
    size_t mSize = 0;
    size_t mCapacity = N;
};

}  // namespace engine
