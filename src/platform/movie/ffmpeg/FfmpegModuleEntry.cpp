// The entry point of the FFmpeg module (FfmpegModule loads it by name).
#include "platform/movie/FfmpegModule.h"
#include "platform/movie/ffmpeg/FfmpegSource.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) qm::movie::FrameSource*
qmFfmpegOpenSource(const qm::movie::FileRange* range, qm::movie::RangeReadFunction read)
{
    static_assert(std::is_same_v<decltype(&qmFfmpegOpenSource), qm::movie::FfmpegOpenFunction>);
    return range ? qm::movie::FfmpegSource::open(*range, read).release() : nullptr;
}
