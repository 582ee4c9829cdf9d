#pragma once

#include <cstdint>

namespace qm::movie {

// What a movie tells of itself once open.
struct MovieInfo {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t frameCount = 0;
    // Frames per second as the fraction frameRate / frameRateDiv.
    std::uint32_t frameRate = 0;
    std::uint32_t frameRateDiv = 1;
    // The frame buffers carry an alpha channel.
    bool hasAlpha = false;
};

// Pixel layout of a destination surface: 4 bytes per pixel, in memory order B, G, R, A.
enum class PixelFormat : std::uint32_t {
    Bgrx32, // the fourth byte is written as 0xFF
    Bgra32, // the movie's alpha (0xFF for a movie without alpha)
};

} // namespace qm::movie
