#include "bench/support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace alloc_count {
namespace {
thread_local Totals tTotals;
thread_local int tWindows = 0;

void Count(std::size_t n) {
    ++tTotals.allocations;
    tTotals.bytes += static_cast<long>(n);
    if (tWindows > 0) AllocatedInWindow(n);
}

void* Allocate(std::size_t n) {
    Count(n);
    return std::malloc(n ? n : 1);
}

void* AllocateAligned(std::size_t n, std::align_val_t al) {
    Count(n);
    const auto a = static_cast<std::size_t>(al);
    return std::aligned_alloc(a, (n + a - 1) / a * a);
}
}  // namespace

Totals ThisThread() { return tTotals; }

Window::Window() { ++tWindows; }
Window::~Window() { --tWindows; }

__attribute__((noinline)) void AllocatedInWindow(unsigned long bytes) { asm volatile("" ::"r"(bytes)); }

}  // namespace alloc_count

// GCC sees malloc behind operator new and warns about the matching free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t n) {
    if (void* p = alloc_count::Allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return alloc_count::Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return alloc_count::Allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) {
    if (void* p = alloc_count::AllocateAligned(n, a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return alloc_count::AllocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return alloc_count::AllocateAligned(n, a);
}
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
