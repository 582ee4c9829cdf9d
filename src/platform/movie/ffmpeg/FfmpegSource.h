#pragma once

#include <memory>

#include "platform/movie/FileRange.h"
#include "platform/movie/FrameSource.h"

namespace qm::movie {

// The real backend: the first video stream of any container and codec FFmpeg reads,
// read straight from the file range, frames converted to BGRA.
class FfmpegSource final : public FrameSource {
public:
    // Null when the range holds no video stream FFmpeg can decode, or no frame rate and length.
    // The range is read through `read` (the caller has checked it is valid).
    static std::unique_ptr<FfmpegSource> open(const FileRange& range, RangeReadFunction read);
    ~FfmpegSource() override;

    const MovieInfo& info() const override { return info_; }
    bool decode(std::uint32_t number, std::uint8_t* bgra) override;

private:
    struct State;
    explicit FfmpegSource(std::unique_ptr<State> state);

    bool seekTo(std::uint32_t number);
    bool receiveFrame();
    bool convert(std::uint8_t* bgra);

    std::unique_ptr<State> state_;
    MovieInfo info_;
};

} // namespace qm::movie
