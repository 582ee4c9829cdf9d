/*
 * Serves FFmpeg's read and seek callbacks from a position that seek holds between 0 and the
 * range's length.
 */
#include "platform/movie/ffmpeg/RangeCursor.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

#include <cerrno>
#include <cstdio>

namespace qm::movie {

static_assert(RangeCursor::kSizeQuery == AVSEEK_SIZE && RangeCursor::kForce == AVSEEK_FORCE);

int RangeCursor::read(void* cursor, std::uint8_t* buffer, int size)
{
    auto* c = static_cast<RangeCursor*>(cursor);
    const std::int64_t n = c->readRange ? c->readRange(c->range, c->position, buffer, size) : 0;
    // FFmpeg takes no zero-byte read for the end, so end and failure both become the end-of-file
    // error.
    if (n <= 0)
        return AVERROR_EOF;
    c->position += n;
    return static_cast<int>(n);
}

std::int64_t RangeCursor::seek(void* cursor, std::int64_t offset, int whence)
{
    auto* c = static_cast<RangeCursor*>(cursor);
    if (whence & AVSEEK_SIZE)
        return c->range.length;
    std::int64_t base = 0;
    // With length 100 and position 40, SEEK_CUR accepts offsets from -40 to 60; landing on 100,
    // the end, is allowed.
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: break;
    case SEEK_CUR: base = c->position; break;
    case SEEK_END: base = c->range.length; break;
    default: return AVERROR(EINVAL);
    }
    // Checked before adding, so no offset can overflow the sum.
    if (offset < -base || offset > c->range.length - base)
        return AVERROR(EINVAL);
    c->position = base + offset;
    return c->position;
}

} // namespace qm::movie
