/*
 * Pairs an AVIOContext with the buffer it needs, undoing a half-made pair on failure.
 */
#include "platform/movie/ffmpeg/CustomIo.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/mem.h>
}

namespace qm::movie {

namespace {
constexpr int kBufferSize = 32 * 1024;
}

AVIOContext* openCustomIo(void* opaque, IoRead read, IoWrite write, IoSeek seek)
{
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kBufferSize));
    AVIOContext* io = buffer ? avio_alloc_context(buffer, kBufferSize, write ? 1 : 0, opaque, read, write, seek) : nullptr;
    if (!io)
        av_free(buffer);
    return io;
}

void closeCustomIo(AVIOContext*& io)
{
    // FFmpeg may have swapped the buffer, so free the one io holds now; avio_context_free does
    // not.
    if (io)
        av_freep(&io->buffer);
    avio_context_free(&io);
}

} // namespace qm::movie
