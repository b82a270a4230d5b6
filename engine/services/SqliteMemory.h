// SQLite's memory: a fixed arena of ours, handed to SQLite before it starts, so the settings
// store's reads and commits make no heap call once SQLite has taken the blocks it keeps using.
// It is set up as the program starts (every program links the engine whole), before SQLite's
// first use; SetUp() says whether SQLite took it.
// Blocks come in sizes of 2^k and 1.5 x 2^k bytes, each size with its list of freed blocks; a
// request past the largest size, or one the arena has no room left for, goes to the C heap.
#pragma once
#include <cstddef>

namespace engine::SqliteMemory {

// The arena's size, and the largest block it hands out.
constexpr size_t kArenaBytes = size_t{4} << 20;
constexpr size_t kLargestBlock = size_t{256} << 10;

// Hands SQLite its memory; true when SQLite uses it (also when an earlier call set it up).
// Called after SQLite has started it changes nothing and answers false (logged).
bool SetUp();

struct Use {
    size_t arenaBytesTaken = 0;  // the arena's room given out so far (kept for its size once freed)
    long heapBlocks = 0;         // blocks SQLite asked for that went to the C heap
};
Use Usage();

}  // namespace engine::SqliteMemory
