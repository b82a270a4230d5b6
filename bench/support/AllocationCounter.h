// Counts the heap allocations made on the calling thread. Linking this library replaces the
// C heap (malloc, calloc, realloc and the aligned forms) and the global operator new on top of
// it, so every new, container growth, string and std::function is counted, and so is every
// allocation inside the libraries (Bullet, SDL, SQLite); other threads (the audio callback,
// downloads) keep their own counts.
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
    // Heap calls that the GPU driver makes on its own behalf inside a drawn frame, counted apart
    // (engine::ForeignHeap). SQLite's count as ours: it has an arena of its own
    // (engine/services/SqliteMemory.h), so a store commit makes none.
    long foreign = 0;
};

// Marks operator new's own call of malloc (counted as ours wherever it is made).
struct NewScope {
    NewScope();
    ~NewScope();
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
