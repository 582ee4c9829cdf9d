#pragma once

#include "platform/movie/MovieClock.h"

namespace qm::movie {

// A clock that moves only when a test moves it.
class ManualMovieClock final : public MovieClock {
public:
    std::int64_t nowMicroseconds() const override { return now_; }
    void advance(std::int64_t microseconds) { now_ += microseconds; }

private:
    std::int64_t now_ = 0;
};

} // namespace qm::movie
