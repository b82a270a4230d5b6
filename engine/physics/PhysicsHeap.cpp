// Bullet's heap. Bullet takes and gives back small blocks all the time (broadphase tree nodes as
// objects move between its trees, proxies, bodies, shapes): freed ones are kept in lists by size
// and handed out again, so a steady frame never reaches malloc. Larger blocks go straight to it.
// Physics runs on the main thread only, so the lists take no lock.
#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include <LinearMath/btAlignedAllocator.h>

#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {

constexpr size_t kStep = 16;     // block sizes are kept in steps of this many bytes
// So blocks up to 8 KiB are kept: the tree walks of a new proxy take their stack from here.
constexpr size_t kClasses = 512;

// Sits before every block: its size class, and the next free block while it is free.
struct alignas(16) Header {
    size_t sizeClass;
    Header* next;
};

Header* gFree[kClasses] = {};
size_t gFreeCount[kClasses] = {};
size_t gLastClass = 0;  // the size class of the last block handed out

void* Allocate(size_t size) {
    const size_t sizeClass = (size + kStep - 1) / kStep;
    gLastClass = sizeClass;
    if (sizeClass < kClasses) {
        if (Header* h = gFree[sizeClass]) {
            gFree[sizeClass] = h->next;
            --gFreeCount[sizeClass];
            return h + 1;
        }
    }
    auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + (sizeClass < kClasses ? sizeClass * kStep : size)));
    if (!h) return nullptr;
    h->sizeClass = sizeClass;
    h->next = nullptr;
    return h + 1;
}

void Release(void* block) {
    if (!block) return;
    Header* h = static_cast<Header*>(block) - 1;
    if (h->sizeClass >= kClasses) {
        std::free(h);
        return;
    }
    h->next = gFree[h->sizeClass];
    gFree[h->sizeClass] = h;
    ++gFreeCount[h->sizeClass];
}

}  // namespace

// Makes sure at least `count` blocks wait in the list Bullet takes an object of `size` bytes from;
// only the ones missing are made, so asking again for as many costs nothing. False when blocks of
// that size are not kept (they go straight to malloc and back).
bool ReservePhysicsBlocks(size_t size, size_t count) {
    if (size >= kClasses * kStep) return false;  // too large even before Bullet's header is added
    // A block taken and given back tells which list Bullet's ask (its own header added) lands in.
    gLastClass = kClasses;
    void* probe = btAlignedAlloc(static_cast<int>(std::max(size, sizeof(void*))), 16);
    if (!probe) return false;
    const size_t sizeClass = gLastClass;
    btAlignedFree(probe);
    if (sizeClass >= kClasses) return false;
    while (gFreeCount[sizeClass] < count) {
        auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + sizeClass * kStep));
        if (!h) break;
        h->sizeClass = sizeClass;
        Release(h + 1);
    }
    return true;
}

void InstallPhysicsHeap() {
    static const bool installed = [] {
        btAlignedAllocSetCustom(&Allocate, &Release);
        return true;
    }();
    (void)installed;
}

}  // namespace engine
