/*
 * Gives movies their time in microseconds, from the system clock or, with a fixed step, from the
 * engine's real clock.
 */
#include "engine/EngineMovieClock.h"

#include "core/time/TimeManager.h"

#include <cmath>

namespace qm {

std::int64_t EngineMovieClock::nowMicroseconds() const
{
    if (time_.fixedStep() <= 0.0)
        return system_.nowMicroseconds();
    // Seconds to whole microseconds, rounded: 0.0166667 becomes 16667.
    return std::llround(time_.real().time * 1e6);
}

} // namespace qm
