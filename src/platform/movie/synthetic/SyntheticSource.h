#pragma once

#include <memory>

#include "platform/movie/FileRange.h"
#include "platform/movie/FrameSource.h"
#include "platform/movie/synthetic/SyntheticMovie.h"

namespace qm::movie {

// The test backend: frames computed from a SyntheticMovie record read from the range.
class SyntheticSource final : public FrameSource {
public:
    // Null when the range does not start with a playable record.
    static std::unique_ptr<SyntheticSource> open(const FileRange& range);

    explicit SyntheticSource(SyntheticMovie movie) : movie_(movie) {}

    const MovieInfo& info() const override { return movie_.info; }
    bool decode(std::uint32_t number, std::uint8_t* bgra) override;

private:
    SyntheticMovie movie_;
};

} // namespace qm::movie
