/*
 * Decodes numbered frames of one video stream, read out of a file range, into BGRA pictures.
 * Opening goes through input, decoder and description in that order, since each uses what the one
 * before set up. After that, decode works from nextNumber, the frame expected next: asking for
 * that one just reads on, while another number first seeks to a key frame and decodes forward.
 * Received frames are numbered by timestamp where possible and by counting otherwise.
 */
#include "platform/movie/ffmpeg/FfmpegSource.h"

#include "platform/movie/ffmpeg/CustomIo.h"
#include "platform/movie/ffmpeg/RangeCursor.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cstdio>

namespace qm::movie {

namespace {

// At this edge a row is 65536 bytes and a whole picture 1 GiB, so strides fit an int and picture
// sizes fit 32 bits.
constexpr int kMaxEdge = 16384;

} // namespace

struct FfmpegSource::State {
    RangeCursor cursor;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    AVStream* stream = nullptr;
    AVRational frameRate{0, 1};
    std::int64_t startPts = 0;
    // The number of the frame the decoder gives next, when its timestamp says nothing.
    std::uint32_t nextNumber = 1;
    bool draining = false;

    ~State()
    {
        // Every call takes null, so a half-opened State can go. The I/O context is freed last
        // because the demuxer points to it and, with custom I/O, does not free it.
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        closeCustomIo(io);
    }

    bool openInput()
    {
        // FFmpeg keeps this address of cursor, so State must stay where it is; moving the
        // unique_ptr that owns it does not move it.
        io = openCustomIo(&cursor, RangeCursor::read, nullptr, RangeCursor::seek);
        format = io ? avformat_alloc_context() : nullptr;
        if (!format)
            return false;
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        if (avformat_open_input(&format, nullptr, nullptr, nullptr) < 0)
            return false; // the failed call freed the context
        return avformat_find_stream_info(format, nullptr) >= 0;
    }

    bool openDecoder()
    {
        const AVCodec* decoder = nullptr;
        const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (index < 0 || !decoder)
            return false;
        stream = format->streams[index];
        codec = avcodec_alloc_context3(decoder);
        if (!codec || avcodec_parameters_to_context(codec, stream->codecpar) < 0)
            return false;
        codec->thread_count = 1;
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        return packet && frame && avcodec_open2(codec, decoder, nullptr) >= 0;
    }

    // Takes the container's own count, else the stream's duration, else the file's, measured in
    // frame times. Rounding matters: 2.5 s at 30000/1001 frames per second is 74.9 frames and
    // counts as 75. Zero means unknown or too large, which describe refuses.
    std::uint32_t frameCount() const
    {
        const AVRational frameTime = av_inv_q(frameRate);
        std::int64_t count = stream->nb_frames;
        if (count <= 0 && stream->duration != AV_NOPTS_VALUE)
            count = av_rescale_q_rnd(stream->duration, stream->time_base, frameTime, AV_ROUND_NEAR_INF);
        if (count <= 0 && format->duration != AV_NOPTS_VALUE)
            count = av_rescale_q_rnd(format->duration, AV_TIME_BASE_Q, frameTime, AV_ROUND_NEAR_INF);
        return count > 0 && count <= INT32_MAX ? static_cast<std::uint32_t>(count) : 0;
    }

    bool describe(MovieInfo& info)
    {
        // Has to be set before frameCount and numberOfFrame, which invert it; the check below
        // keeps zero out of that division.
        frameRate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        if (frameRate.num <= 0 || frameRate.den <= 0)
            return false;
        if (stream->start_time != AV_NOPTS_VALUE)
            startPts = stream->start_time;
        info.width = static_cast<std::uint32_t>(codec->width);
        info.height = static_cast<std::uint32_t>(codec->height);
        info.frameRate = static_cast<std::uint32_t>(frameRate.num);
        info.frameRateDiv = static_cast<std::uint32_t>(frameRate.den);
        info.frameCount = frameCount();
        const AVPixFmtDescriptor* pixels = av_pix_fmt_desc_get(codec->pix_fmt);
        info.hasAlpha = pixels && (pixels->flags & AV_PIX_FMT_FLAG_ALPHA);
        return codec->width > 0 && codec->width <= kMaxEdge && codec->height > 0 && codec->height <= kMaxEdge
            && info.frameCount > 0;
    }

    // The 1-based number of the frame just received, from its timestamp where it has one.
    std::uint32_t numberOfFrame() const
    {
        const std::int64_t pts = frame->best_effort_timestamp;
        std::int64_t sinceStart = 0;
        if (pts == AV_NOPTS_VALUE || __builtin_sub_overflow(pts, startPts, &sinceStart))
            return nextNumber; // a timestamp from the file may be anything
        // Rounds to the nearest frame because containers round timestamps too: at 30000/1001
        // frames per second the second frame may be stamped 33 ms, 0.99 of a frame time, and must
        // still be number 2.
        const std::int64_t index = av_rescale_q_rnd(sinceStart, stream->time_base, av_inv_q(frameRate), AV_ROUND_NEAR_INF);
        return index >= 0 && index < INT32_MAX ? static_cast<std::uint32_t>(index + 1) : nextNumber;
    }
};

FfmpegSource::FfmpegSource(std::unique_ptr<State> state) : state_(std::move(state)) {}

FfmpegSource::~FfmpegSource() = default;

std::unique_ptr<FfmpegSource> FfmpegSource::open(const FileRange& range, RangeReadFunction read)
{
    if (!read || range.length <= 0)
        return nullptr;
    auto state = std::make_unique<State>();
    state->cursor.range = range;
    state->cursor.readRange = read;
    MovieInfo info;
    if (!state->openInput() || !state->openDecoder() || !state->describe(info))
        return nullptr;
    std::unique_ptr<FfmpegSource> source(new FfmpegSource(std::move(state)));
    source->info_ = info;
    return source;
}

bool FfmpegSource::seekTo(std::uint32_t number)
{
    State& s = *state_;
    std::int64_t target = s.startPts;
    if (__builtin_add_overflow(s.startPts, av_rescale_q(number - 1, av_inv_q(s.frameRate), s.stream->time_base), &target))
        return false;
    // Backward seeking lands on a key frame at or before the target, from which the wanted frame
    // can be decoded; if that fails, decoding restarts from the stream's beginning.
    if (av_seek_frame(s.format, s.stream->index, target, AVSEEK_FLAG_BACKWARD) < 0
        && av_seek_frame(s.format, s.stream->index, s.startPts, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    // Drops frames buffered from the old position and lets a drained decoder accept packets again.
    avcodec_flush_buffers(s.codec);
    s.draining = false;
    s.nextNumber = 1;
    return true;
}

bool FfmpegSource::receiveFrame()
{
    State& s = *state_;
    for (;;) {
        const int got = avcodec_receive_frame(s.codec, s.frame);
        if (got >= 0)
            return true;
        if (got != AVERROR(EAGAIN) || s.draining)
            return false;
        const int read = av_read_frame(s.format, s.packet);
        if (read < 0) {
            // A null packet makes the decoder give up the frames it still holds; packets are read
            // again only after seekTo clears draining.
            s.draining = true;
            avcodec_send_packet(s.codec, nullptr);
            continue;
        }
        if (s.packet->stream_index == s.stream->index)
            avcodec_send_packet(s.codec, s.packet);
        av_packet_unref(s.packet);
    }
}

bool FfmpegSource::convert(std::uint8_t* bgra)
{
    State& s = *state_;
    const auto format = static_cast<AVPixelFormat>(s.frame->format);
    // Reuses the scaler while the frame's size and format stay the same and builds a new one when
    // they change midstream; the output keeps the size given by info.
    s.scaler = sws_getCachedContext(s.scaler, s.frame->width, s.frame->height, format, int(info_.width),
                                    int(info_.height), AV_PIX_FMT_BGRA, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr,
                                    nullptr, nullptr);
    if (!s.scaler)
        return false;
    std::uint8_t* planes[4] = {bgra, nullptr, nullptr, nullptr};
    const int strides[4] = {int(info_.width * 4), 0, 0, 0};
    return sws_scale(s.scaler, s.frame->data, s.frame->linesize, 0, s.frame->height, planes, strides) > 0;
}

bool FfmpegSource::decode(std::uint32_t number, std::uint8_t* bgra)
{
    State& s = *state_;
    if (number < 1 || number > info_.frameCount)
        return false;
    if (number != s.nextNumber && !seekTo(number))
        return false;
    while (receiveFrame()) {
        const std::uint32_t got = state_->numberOfFrame();
        s.nextNumber = got + 1;
        // With key frames at 1 and 5, a jump to 7 drops 5 and 6 here and leaves nextNumber at 8.
        // If 7 is missing, the later frame 8 stands in.
        if (got >= number) {
            const bool ok = convert(bgra);
            av_frame_unref(s.frame);
            return ok;
        }
        av_frame_unref(s.frame);
    }
    return false;
}

} // namespace qm::movie
