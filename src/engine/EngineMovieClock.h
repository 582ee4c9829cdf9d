#pragma once

#include "platform/movie/MovieClock.h"
#include "platform/movie/SystemMovieClock.h"

namespace qm {

class TimeManager;

// The clock the movies keep pace by: the machine's, or on a fixed frame clock (QM_CLOCK) the
// engine's real clock, so that a movie shows the same frames on every run whatever the load.
// Main thread only.
class EngineMovieClock final : public movie::MovieClock {
public:
    explicit EngineMovieClock(const TimeManager& time) : time_(time) {}

    std::int64_t nowMicroseconds() const override;

private:
    const TimeManager& time_;
    movie::SystemMovieClock system_;
};

} // namespace qm
