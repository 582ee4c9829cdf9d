#include "core/time/Time.h"

#include <cmath>

namespace qm {

double Time::now(double)
{
    return time;
}

void Time::advance(double speed)
{
    const double d = step(speed);
    delta = d;
    time += d;
    cycle += d;
    // Wrapped in one go: a huge cycle read from a save must not loop for ever.
    if (cycle > kCycleLength) {
        cycle = std::fmod(cycle, kCycleLength);
        if (cycle == 0.0)
            cycle = kCycleLength;
    }
}

} // namespace qm
