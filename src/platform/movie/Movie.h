#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/movie/FileRange.h"
#include "platform/movie/FrameSource.h"
#include "platform/movie/MovieClock.h"
#include "platform/movie/MovieInfo.h"

namespace qm::movie {

// Names of the backends Movie::open picks from.
inline constexpr std::string_view kFfmpegBackend = "ffmpeg";
inline constexpr std::string_view kSyntheticBackend = "synthetic";

// One open movie: frame numbers (1-based), pacing by its clock, and the frame buffer that the
// current frame is decoded into and copied out of. A new movie runs, on frame 1, with that
// frame due at once.
class Movie {
public:
    // Null when the backend name is unknown or its decoder cannot read the range.
    static std::unique_ptr<Movie> open(std::string_view backend, const FileRange& range, const MovieClock& clock);

    Movie(std::unique_ptr<FrameSource> source, const MovieClock& clock);

    const MovieInfo& info() const { return source_->info(); }

    // Pausing stops the movie's time; resuming carries on where it stopped.
    void pause(bool paused);
    bool paused() const { return paused_; }
    // True while the current frame is not yet due (always while paused).
    bool shouldWait() const;

    // Decodes the current frame into the frame buffer; it becomes the real-time frame even
    // when decoding fails (false), the buffer then keeping the picture it had.
    bool decodeFrame();
    // Moves to the following frame; after the last one comes frame 1 again.
    void nextFrame();
    // Makes `frame` (held to 1..frameCount) the current frame, due at once.
    void goTo(std::uint32_t frame);

    // The frame the next decodeFrame decodes.
    std::uint32_t currentFrame() const { return current_; }
    // The frame in the frame buffer, the one being shown; 0 before the first decode.
    std::uint32_t realtimeFrame() const { return shown_; }

    // Copies the frame buffer to (x, y) of a locked surface `height` rows high, cut at its
    // bottom and at the right edge its pitch allows. False when nothing could be copied.
    bool copyToBuffer(void* destination, std::uint32_t pitch, std::uint32_t height, std::uint32_t x,
                      std::uint32_t y, PixelFormat format) const;

private:
    std::int64_t now() const { return clock_.nowMicroseconds(); }
    std::int64_t framesToMicroseconds(std::uint32_t frames) const;
    std::int64_t dueTime(std::uint32_t frame) const;
    void anchor(std::int64_t time, std::uint32_t frame);

    std::unique_ptr<FrameSource> source_;
    const MovieClock& clock_;
    std::vector<std::uint8_t> pixels_;
    std::uint32_t current_ = 1;
    std::uint32_t shown_ = 0;
    bool paused_ = false;
    std::int64_t pausedAt_ = 0;
    // Frame anchorFrame_ is due at anchorTime_; later frames follow at the frame rate.
    std::int64_t anchorTime_ = 0;
    std::uint32_t anchorFrame_ = 1;
};

} // namespace qm::movie
