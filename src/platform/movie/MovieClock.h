#pragma once

#include <cstdint>

namespace qm::movie {

// The time a movie paces its frames by, in microseconds from any fixed origin.
class MovieClock {
public:
    virtual ~MovieClock() = default;
    virtual std::int64_t nowMicroseconds() const = 0;
};

} // namespace qm::movie
