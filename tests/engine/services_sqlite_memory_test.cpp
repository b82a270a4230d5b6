// SQLite's memory comes from its own arena: blocks of the arena's sizes, big ones from the C heap,
// and store commits that make no heap call at all.
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "bench/support/AllocationCounter.h"
#include "engine/core/AddressSanitizer.h"
#include "engine/Engine.h"
#include "engine/services/SqliteMemory.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class ServicesSqliteMemory : public testing_support::EngineTest {};

struct BlockCase {
    int asked;
    int size;       // what SQLite is told the block holds
    bool fromHeap;  // past the largest block (rounded up to 8 bytes)
};

TEST_F(ServicesSqliteMemory, BlocksComeInTheArenasSizesAndBigOnesFromTheHeap) {
    ASSERT_TRUE(SqliteMemory::SetUp()) << "SQLite started before the arena was handed to it";
    constexpr int kLargest = static_cast<int>(SqliteMemory::kLargestBlock);
    const BlockCase cases[] = {
        {1, 16, false},     {16, 16, false},     {17, 24, false},           {25, 32, false},
        {4096, 4096, false}, {4400, 6144, false}, {kLargest, kLargest, false}, {kLargest + 1, kLargest + 8, true},
    };
    for (const BlockCase& c : cases) {
        const long heapBefore = SqliteMemory::Usage().heapBlocks;
        void* p = sqlite3_malloc(c.asked);
        ASSERT_NE(p, nullptr) << c.asked;
        EXPECT_EQ(sqlite3_msize(p), static_cast<sqlite3_uint64>(c.size)) << c.asked;
        EXPECT_EQ(SqliteMemory::Usage().heapBlocks - heapBefore, c.fromHeap ? 1 : 0) << c.asked;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << c.asked << ": SQLite asks for 8-byte alignment";
        std::memset(p, 0x5a, static_cast<size_t>(c.asked));  // all of it is the block's own
        sqlite3_free(p);
    }
}

// A block grown past its size, then past the arena's largest, keeps what it held; a freed block
// is handed out again for its size.
TEST_F(ServicesSqliteMemory, GrowingKeepsTheContentAndFreedBlocksAreReused) {
    auto* p = static_cast<char*>(sqlite3_malloc(20));
    std::strcpy(p, "nineteen characters");
    p = static_cast<char*>(sqlite3_realloc(p, 1000));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "nineteen characters");
    p = static_cast<char*>(sqlite3_realloc(p, static_cast<int>(SqliteMemory::kLargestBlock) * 2));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "nineteen characters");
    sqlite3_free(p);

    void* first = sqlite3_malloc(300);
    sqlite3_free(first);
    const size_t taken = SqliteMemory::Usage().arenaBytesTaken;
    void* again = sqlite3_malloc(290);  // the same size
    EXPECT_EQ(again, first);
    EXPECT_EQ(SqliteMemory::Usage().arenaBytesTaken, taken);
    sqlite3_free(again);
}

// Once the store has written a few times, a commit (values changed, a key new to the store, a
// key deleted) makes no heap call, SQLite's own included, and the values are on the disk.
TEST_F(ServicesSqliteMemory, StoreCommitsMakeNoHeapCall) {
    const auto file = tempDir() / "data" / "prefs.sqlite";
    PlayerPrefs::Open(file);
    for (int i = 0; i < 3; ++i) {
        PlayerPrefs::SetInt("GA-GoldCount", i);
        PlayerPrefs::SetString("silver", "12,0,3");
        ASSERT_TRUE(PlayerPrefs::Save());
    }
    const int commitsBefore = PlayerPrefs::CommitCount();
    const alloc_count::Totals before = alloc_count::ThisThread();
    const long sqliteHeapBefore = SqliteMemory::Usage().heapBlocks;
    for (int i = 0; i < 20; ++i) {
        PlayerPrefs::SetInt("GA-GoldCount", 100 + i);
        PlayerPrefs::SetString("silver", i % 2 ? "13,0,3" : "14,1,3");
        if (i == 10) PlayerPrefs::SetInt("LoadMap-Map_07", 1);
        if (i == 15) PlayerPrefs::DeleteKey("LoadMap-Map_07");
        ASSERT_TRUE(PlayerPrefs::Save());
    }
    const long calls = alloc_count::ThisThread().allocations - before.allocations;
    EXPECT_EQ(PlayerPrefs::CommitCount() - commitsBefore, 20);
    EXPECT_EQ(SqliteMemory::Usage().heapBlocks, sqliteHeapBefore);
    if (!kAddressSanitizer) {
        EXPECT_EQ(calls, 0) << calls / 20.0 << " heap calls a commit";
    }
    PlayerPrefs::Close();
    PlayerPrefs::Open(file);
    EXPECT_EQ(PlayerPrefs::GetInt("GA-GoldCount"), 119);
    EXPECT_EQ(PlayerPrefs::GetString("silver"), "13,0,3");
    EXPECT_FALSE(PlayerPrefs::HasKey("LoadMap-Map_07"));
}

}  // namespace
