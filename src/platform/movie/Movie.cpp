#include "platform/movie/Movie.h"

#include <algorithm>
#include <cstring>

#include "platform/movie/FfmpegModule.h"
#include "platform/movie/synthetic/SyntheticSource.h"

namespace qm::movie {

std::unique_ptr<Movie> Movie::open(std::string_view backend, const FileRange& range, const MovieClock& clock)
{
    std::unique_ptr<FrameSource> source;
    if (backend == kFfmpegBackend)
        source = FfmpegModule::open(range);
    else if (backend == kSyntheticBackend)
        source = SyntheticSource::open(range);
    return source ? std::make_unique<Movie>(std::move(source), clock) : nullptr;
}

Movie::Movie(std::unique_ptr<FrameSource> source, const MovieClock& clock)
    : source_(std::move(source)), clock_(clock)
{
    const MovieInfo& i = source_->info();
    pixels_.assign(std::size_t(i.width) * i.height * 4, 0);
    anchor(now(), 1);
}

std::int64_t Movie::framesToMicroseconds(std::uint32_t frames) const
{
    const MovieInfo& i = info();
    // Held below the int64 range, which a stream's odd frame rate could pass.
    return static_cast<std::int64_t>(std::min(double(frames) * 1e6 * i.frameRateDiv / i.frameRate, 1e18));
}

std::int64_t Movie::dueTime(std::uint32_t frame) const
{
    return anchorTime_ + framesToMicroseconds(frame - anchorFrame_);
}

void Movie::anchor(std::int64_t time, std::uint32_t frame)
{
    anchorTime_ = time;
    anchorFrame_ = frame;
}

void Movie::pause(bool paused)
{
    if (paused == paused_)
        return;
    paused_ = paused;
    if (paused)
        pausedAt_ = now();
    else
        anchorTime_ += now() - pausedAt_;
}

bool Movie::shouldWait() const
{
    return paused_ || now() < dueTime(current_);
}

bool Movie::decodeFrame()
{
    const bool decoded = source_->decode(current_, pixels_.data());
    // A movie that fell more than a frame behind its time keeps pace from here, not racing on.
    const std::int64_t t = now();
    if (!paused_ && t >= dueTime(current_) + framesToMicroseconds(1))
        anchor(t, current_);
    // A frame that cannot be decoded leaves the last picture up but still counts as shown,
    // so a movie whose stream ends early still reaches its last frame.
    shown_ = current_;
    return decoded;
}

void Movie::nextFrame()
{
    if (current_ < info().frameCount) {
        ++current_;
        return;
    }
    anchor(dueTime(current_ + 1), 1);
    current_ = 1;
}

void Movie::goTo(std::uint32_t frame)
{
    current_ = std::clamp<std::uint32_t>(frame, 1, info().frameCount);
    anchor(paused_ ? pausedAt_ : now(), current_);
}

bool Movie::copyToBuffer(void* destination, std::uint32_t pitch, std::uint32_t height, std::uint32_t x,
                         std::uint32_t y, PixelFormat format) const
{
    const MovieInfo& i = info();
    if (!destination || shown_ == 0 || y >= height || x >= pitch / 4)
        return false;
    const std::uint32_t rows = std::min(i.height, height - y);
    const std::uint32_t columns = std::min(i.width, pitch / 4 - x);
    auto* base = static_cast<std::uint8_t*>(destination) + std::size_t(y) * pitch + std::size_t(x) * 4;
    for (std::uint32_t r = 0; r < rows; ++r) {
        std::uint8_t* out = base + std::size_t(r) * pitch;
        std::memcpy(out, pixels_.data() + std::size_t(r) * i.width * 4, std::size_t(columns) * 4);
        if (format == PixelFormat::Bgrx32)
            for (std::uint32_t c = 0; c < columns; ++c)
                out[c * 4 + 3] = 0xFF;
    }
    return true;
}

} // namespace qm::movie
