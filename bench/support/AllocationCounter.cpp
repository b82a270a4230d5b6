#include "bench/support/AllocationCounter.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "engine/core/AddressSanitizer.h"
#include "engine/core/ForeignHeap.h"

namespace alloc_count {
namespace {
// Plain data, so reading it from inside malloc never allocates.
thread_local Totals tTotals;
thread_local int tWindows = 0;
thread_local int tInNew = 0;  // inside operator new: ours, wherever it is called

void Count(std::size_t n) {
    if (engine::ForeignHeap::inside() && tInNew == 0) {
        ++tTotals.foreign;
        return;
    }
    ++tTotals.allocations;
    tTotals.bytes += static_cast<long>(n);
    if (tWindows > 0) AllocatedInWindow(n);
}
}  // namespace

Totals ThisThread() { return tTotals; }

NewScope::NewScope() { ++tInNew; }
NewScope::~NewScope() { --tInNew; }

Window::Window() { ++tWindows; }
Window::~Window() { --tWindows; }

__attribute__((noinline)) void AllocatedInWindow(unsigned long bytes) { asm volatile("" ::"r"(bytes)); }

}  // namespace alloc_count

// Under AddressSanitizer the sanitizer owns malloc: its allocation hook counts instead.
#if GAME_ADDRESS_SANITIZER

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));

namespace {
void OnMalloc(const volatile void*, std::size_t n) { alloc_count::Count(n); }
void OnFree(const volatile void*) {}
[[maybe_unused]] const int kHooked = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree);
}  // namespace

#else

// The C heap itself is replaced, as glibc allows: every malloc, calloc, realloc and aligned
// form of the program and of the libraries it loads (Bullet, SDL, SQLite, the C++ runtime) is
// counted here and served by glibc's own allocator underneath.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t n) {
    alloc_count::Count(n);
    return __libc_malloc(n);
}
void* calloc(std::size_t count, std::size_t size) {
    alloc_count::Count(count * size);
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t n) {
    // Growing or moving counts as an allocation; freeing (size 0) does not.
    if (n) alloc_count::Count(n);
    return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
void* memalign(std::size_t alignment, std::size_t n) {
    alloc_count::Count(n);
    return __libc_memalign(alignment, n);
}
void* aligned_alloc(std::size_t alignment, std::size_t n) { return memalign(alignment, n); }
int posix_memalign(void** out, std::size_t alignment, std::size_t n) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = memalign(alignment, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(std::size_t n) { return memalign(4096, n); }
void* pvalloc(std::size_t n) { return memalign(4096, (n + 4095) / 4096 * 4096); }
}

#endif

// operator new goes through the counted malloc (or the sanitizer's, which its hook counts).
namespace {
void* AlignedNew(std::size_t n, std::align_val_t al) {
    const auto a = static_cast<std::size_t>(al);
    alloc_count::NewScope ours;
    return std::aligned_alloc(a, (n + a - 1) / a * a);
}

void* New(std::size_t n) {
    alloc_count::NewScope ours;
    return std::malloc(n ? n : 1);
}
}  // namespace

// GCC sees malloc behind operator new and warns about the matching free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t n) {
    if (void* p = New(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return New(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return New(n); }
void* operator new(std::size_t n, std::align_val_t a) {
    if (void* p = AlignedNew(n, a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return AlignedNew(n, a); }
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return AlignedNew(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
