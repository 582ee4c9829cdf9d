#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/movie/MovieInfo.h"

namespace qm::movie {

// Encodes frames into a Matroska movie in memory, to make test movies for the real backend.
class FfmpegMovieWriter {
public:
    enum class Codec {
        Lossless,  // FFV1, every frame a key frame, alpha kept when info.hasAlpha
        Predicted, // MPEG-4 part 2, a key frame every 4 frames, no alpha, even edges only
    };
    // Fills frame `number` (1-based) as height rows of width * 4 bytes, B, G, R, A.
    using DrawFrame = std::function<void(std::uint32_t number, std::uint8_t* bgra)>;

    // The movie's bytes; empty on failure.
    static std::vector<std::uint8_t> write(const MovieInfo& info, Codec codec, const DrawFrame& draw);
};

} // namespace qm::movie
