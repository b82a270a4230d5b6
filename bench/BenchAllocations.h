// Heap allocations of the benchmark program so far (the global operator new is replaced in
// engine_core_bench.cpp, which counts them for every benchmark of the program).
#pragma once

long BenchAllocationCount();
