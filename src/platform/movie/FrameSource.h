#pragma once

#include <cstdint>

#include "platform/movie/MovieInfo.h"

namespace qm::movie {

// A backend's decoder: turns frame numbers into pixels. Pacing and frame numbering live in Movie.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual const MovieInfo& info() const = 0;
    // Decodes frame `number` (1..frameCount) into `bgra`: height rows of width * 4 bytes,
    // B, G, R, A. Asking for the frame after the last one decoded is the cheap case.
    virtual bool decode(std::uint32_t number, std::uint8_t* bgra) = 0;
};

} // namespace qm::movie
