// Marks a stretch where a library allocates on its own behalf (the GPU driver inside a drawn
// frame). The allocation counter of the tests and benchmarks counts the heap calls made there
// apart from ours; operator new stays ours wherever it is called.
//   ForeignHeap driver;   // for the rest of the scope
#pragma once

namespace engine {

class ForeignHeap {
public:
    ForeignHeap() { ++tDepth; }
    ~ForeignHeap() { --tDepth; }
    ForeignHeap(const ForeignHeap&) = delete;
    ForeignHeap& operator=(const ForeignHeap&) = delete;
    static bool inside() { return tDepth > 0; }

private:
    static inline thread_local int tDepth = 0;
};

}  // namespace engine
