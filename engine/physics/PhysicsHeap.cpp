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

void* Allocate(size_t size) {
    const size_t sizeClass = (size + kStep - 1) / kStep;
    if (sizeClass < kClasses) {
        if (Header* h = gFree[sizeClass]) {
            gFree[sizeClass] = h->next;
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
}

}  // namespace

// Takes `count` blocks as Bullet would ask for an object of `size` bytes and gives them back, so
// at least that many wait in the list (each taken block holds the next while they are out).
void ReservePhysicsBlocks(size_t size, size_t count) {
    void* taken = nullptr;
    for (size_t i = 0; i < count; ++i) {
        void* block = btAlignedAlloc(static_cast<int>(std::max(size, sizeof(void*))), 16);
        if (!block) break;
        *static_cast<void**>(block) = taken;
        taken = block;
    }
    while (taken) {
        void* next = *static_cast<void**>(taken);
        btAlignedFree(taken);
        taken = next;
    }
}

void InstallPhysicsHeap() {
    static const bool installed = [] {
        btAlignedAllocSetCustom(&Allocate, &Release);
        return true;
    }();
    (void)installed;
}

}  // namespace engine
