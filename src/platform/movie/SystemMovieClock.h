#pragma once

#include "platform/movie/MovieClock.h"

namespace qm::movie {

// The monotonic clock of the machine.
class SystemMovieClock final : public MovieClock {
public:
    std::int64_t nowMicroseconds() const override;
};

} // namespace qm::movie
