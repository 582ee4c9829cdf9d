#pragma once

#include <memory>

#include "platform/movie/FileRange.h"
#include "platform/movie/FrameSource.h"

namespace qm::movie {

// The FFmpeg decoder lives in a module beside the program, loaded at the first movie: FFmpeg
// and the hundred-odd libraries it needs would otherwise be mapped and relocated at every
// start, most runs showing no movie before the first frame.
class FfmpegModule {
public:
    // Null when the range is not valid, the module cannot be loaded (said once on stderr) or
    // its decoder cannot read the range.
    static std::unique_ptr<FrameSource> open(const FileRange& range);
};

// The module's one entry point, looked up by this name: a new source (the caller owns it)
// or null.
using FfmpegOpenFunction = FrameSource* (*)(const FileRange* range, RangeReadFunction read);
inline constexpr const char* kFfmpegOpenSymbol = "qmFfmpegOpenSource";

} // namespace qm::movie
