/*
 * Reads the monotonic clock as one nanosecond count: 2 s and 5 ns give 2000000005.
 */
#include "core/time/PerformanceCounter.h"

#include <ctime>

namespace qm {

int64_t PerformanceCounter::read()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * kFrequency + now.tv_nsec;
}

} // namespace qm
