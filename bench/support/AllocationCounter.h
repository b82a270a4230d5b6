// Counts the heap allocations made on the calling thread. Linking this library replaces the
// global operator new, so every new, container growth, string and std::function is counted;
// other threads (the audio callback, downloads) keep their own counts.
//   const auto before = alloc_count::ThisThread();
//   RunFrame();
//   long made = alloc_count::ThisThread().allocations - before.allocations;
// To see where a counted window allocates, break in a debugger on
// alloc_count::AllocatedInWindow, which runs for every allocation while a Window is open.
#pragma once

namespace alloc_count {

struct Totals {
    long allocations = 0;
    long bytes = 0;
};

// What this thread has allocated since it started.
Totals ThisThread();

// Marks a stretch of code whose allocations a debugger should stop at.
class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
};

// Called for each allocation made inside a Window (does nothing itself).
void AllocatedInWindow(unsigned long bytes);

}  // namespace alloc_count
