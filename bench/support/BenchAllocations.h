#pragma once

#include <cstdint>

namespace qm::bench {

// Every allocation through the global operator new since the program started (linking
// BenchAllocations.cpp replaces the global operators).
uint64_t allocationCount();

} // namespace qm::bench
