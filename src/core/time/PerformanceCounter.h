#pragma once

#include <cstdint>

namespace qm {

// The high-resolution counter the world clocks read: CLOCK_MONOTONIC in nanoseconds.
struct PerformanceCounter {
    static constexpr int64_t kFrequency = 1000000000;

    static int64_t read();
};

} // namespace qm
