#pragma once

#include <cstdint>

namespace qm::test {

// Allocations through operator new in this program so far (AllocationCounter.cpp
// replaces the global operators).
uint64_t allocationCount();

} // namespace qm::test
