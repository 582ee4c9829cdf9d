#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/movie/MovieInfo.h"

namespace qm::movie {

// The test backend's movie file: a 32-byte record ("QMSYNMOV", then width, height, frame
// count, frame rate, frame rate divisor and flags as little-endian u32; flag 1 = alpha).
// Its frames are made from a formula, so a test knows every pixel of every frame.
struct SyntheticMovie {
    static constexpr std::size_t kRecordSize = 32;
    static constexpr std::uint32_t kMaxEdge = 4096;

    MovieInfo info;

    std::vector<std::uint8_t> bytes() const;
    // Null when the record is short, misnamed or describes no playable movie.
    static std::optional<SyntheticMovie> parse(const std::uint8_t* record, std::size_t size);

    // Pixel (x, y) of frame `frame` as 0xAARRGGBB: blue the frame number, green x, red y,
    // alpha 0xFF, or without alpha mixed from all three.
    std::uint32_t pixel(std::uint32_t frame, std::uint32_t x, std::uint32_t y) const;
};

} // namespace qm::movie
