/*
 * Derives the game clock from the clock that mode selects: step hands over that clock's last delta
 * and Time::advance adds it up. The followed clock must therefore advance first in a frame.
 */
#include "core/time/GameTime.h"

#include <cmath>

namespace qm {

Time* GameTime::followed()
{
    switch (mode) {
    case FollowWorld: return &world_;
    case FollowFixed: return &fixed_;
    default: return nullptr;
    }
}

double GameTime::now(double speed)
{
    Time* clock = followed();
    return paused || !clock ? 0.0 : clock->now(speed);
}

double GameTime::step(double)
{
    Time* clock = followed();
    return paused || !clock ? 0.0 : clock->delta;
}

void GameTime::advance(double speed)
{
    Time::advance(speed);
    if (time < 0.0)
        time = 0.0;
    // Time::advance wraps only the upper end; fmod keeps the sign, so -650 becomes -50 and then
    // 250.
    if (cycle < 0.0) {
        cycle = std::fmod(cycle, kCycleLength);
        if (cycle < 0.0)
            cycle += kCycleLength;
    }
}

} // namespace qm
