#include "engine/services/SqliteMemory.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/core/Log.h"

namespace engine::SqliteMemory {
namespace {

// Each block starts with a header of this size; blocks stay 8-aligned, as SQLite asks.
constexpr size_t kHeader = 16;
constexpr int kSizes = 29;        // 16, 24, 32, 48 ... 256 KiB
constexpr uint32_t kHeap = 0xffffffffu;  // the header of a block from the C heap

constexpr size_t SizeOf(int i) { return (i % 2 == 0 ? size_t{16} : size_t{24}) << (i / 2); }
static_assert(SizeOf(kSizes - 1) == kLargestBlock);

// The smallest size that holds n (n at most kLargestBlock).
int SizeFor(size_t n) {
    if (n <= 16) return 0;
    const int p = std::bit_width(n - 1);  // 2^p >= n > 2^(p-1)
    return n <= (size_t{3} << (p - 2)) ? 2 * (p - 5) + 1 : 2 * (p - 4);
}

struct Header {
    uint32_t size;    // the size index, or kHeap
    uint32_t unused;
    uint64_t bytes;   // a heap block's own size
};
static_assert(sizeof(Header) == kHeader);

struct Arena {
    std::mutex lock;
    size_t used = 0;
    void* freed[kSizes] = {};  // each freed block's room holds the next one
    long heapBlocks = 0;
    alignas(16) unsigned char bytes[kArenaBytes];
};
Arena& arena() {
    static Arena a;  // zero-filled room: no page of it is touched before SQLite uses it
    return a;
}

Header* HeaderOf(void* p) { return reinterpret_cast<Header*>(static_cast<unsigned char*>(p) - kHeader); }

void* FromHeap(size_t n) {
    auto* h = static_cast<Header*>(std::malloc(kHeader + n));
    if (!h) return nullptr;
    h->size = kHeap;
    h->bytes = n;
    ++arena().heapBlocks;
    return reinterpret_cast<unsigned char*>(h) + kHeader;
}

void* Malloc(int bytes) {
    if (bytes <= 0) return nullptr;
    const auto n = static_cast<size_t>(bytes);
    Arena& a = arena();
    std::lock_guard<std::mutex> hold(a.lock);
    if (n > kLargestBlock) return FromHeap(n);
    const int i = SizeFor(n);
    if (void* p = a.freed[i]) {
        std::memcpy(&a.freed[i], p, sizeof(void*));
        return p;
    }
    const size_t room = kHeader + SizeOf(i);
    if (kArenaBytes - a.used < room) return FromHeap(n);
    auto* h = reinterpret_cast<Header*>(a.bytes + a.used);
    a.used += room;
    h->size = static_cast<uint32_t>(i);
    return reinterpret_cast<unsigned char*>(h) + kHeader;
}

void Free(void* p) {
    if (!p) return;
    Header* h = HeaderOf(p);
    if (h->size == kHeap) {
        std::free(h);
        return;
    }
    Arena& a = arena();
    std::lock_guard<std::mutex> hold(a.lock);
    std::memcpy(p, &a.freed[h->size], sizeof(void*));
    a.freed[h->size] = p;
}

int Size(void* p) {
    if (!p) return 0;
    const Header* h = HeaderOf(p);
    return static_cast<int>(h->size == kHeap ? h->bytes : SizeOf(static_cast<int>(h->size)));
}

void* Realloc(void* p, int bytes) {
    if (!p) return Malloc(bytes);
    if (bytes <= 0) {
        Free(p);
        return nullptr;
    }
    const int had = Size(p);
    if (bytes <= had && HeaderOf(p)->size != kHeap) return p;
    void* q = Malloc(bytes);
    if (!q) return nullptr;
    std::memcpy(q, p, static_cast<size_t>(std::min(had, bytes)));
    Free(p);
    return q;
}

int Roundup(int bytes) {
    const auto n = static_cast<size_t>(bytes > 0 ? bytes : 1);
    return static_cast<int>(n > kLargestBlock ? (n + 7) & ~size_t{7} : SizeOf(SizeFor(n)));
}

int Init(void*) { return SQLITE_OK; }
void Shutdown(void*) {}

const sqlite3_mem_methods kMethods = {&Malloc, &Free, &Realloc, &Size, &Roundup, &Init, &Shutdown, nullptr};

}  // namespace

// Every program links the engine whole, so this runs at its start, before anything opens a store.
[[maybe_unused]] const bool kSetUpAtStart = SetUp();

bool SetUp() {
    static const bool used = [] {
        const int rc = sqlite3_config(SQLITE_CONFIG_MALLOC, &kMethods);
        if (rc != SQLITE_OK)
            Log::Warning(Str("SQLite's memory could not be set up (", sqlite3_errstr(rc),
                             "): SQLite had started already; it keeps the C heap"));
        return rc == SQLITE_OK;
    }();
    return used;
}

Use Usage() {
    Arena& a = arena();
    std::lock_guard<std::mutex> hold(a.lock);
    return {a.used, a.heapBlocks};
}

}  // namespace engine::SqliteMemory
