#pragma once

#include <algorithm>
#include <cstdint>

namespace qm::sound {

// The frames an output on the program's frame clock mixes for a frame's seconds (at most one
// second a frame), carrying the fraction of a frame to the next.
class FrameCarry {
public:
    std::uint32_t take(double seconds, std::uint32_t rate)
    {
        if (!(seconds > 0.0))
            return 0;
        carry_ += std::min(seconds, 1.0) * rate;
        const auto frames = static_cast<std::uint32_t>(carry_);
        carry_ -= frames;
        return frames;
    }

private:
    double carry_ = 0.0;
};

} // namespace qm::sound
