/*
 * Reads steady_clock in microseconds, so setting the machine's wall clock cannot disturb frame
 * pacing.
 */
#include "platform/movie/SystemMovieClock.h"

#include <chrono>

namespace qm::movie {

std::int64_t SystemMovieClock::nowMicroseconds() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace qm::movie
