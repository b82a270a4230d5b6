// Heap allocations made on this thread so far, for benchmarks written before
// bench/support/AllocationCounter.h (use that one).
#pragma once
#include "bench/support/AllocationCounter.h"

inline long BenchAllocationCount() { return alloc_count::ThisThread().allocations; }
