/*
 * Encodes drawn BGRA frames into a Matroska file held in memory. The write method opens an
 * Encoder, then for each frame has the caller fill one shared picture, converts that to the
 * codec's pixel format and passes finished packets to the muxer, which writes through callbacks
 * into a growing byte vector. Flushing the codec and writing the trailer come last, and only then
 * are the bytes complete. When opening, encoding or finishing reports failure, the result is empty
 * and the Encoder's destructor frees whatever was made so far.
 */
#include "platform/movie/ffmpeg/FfmpegMovieWriter.h"

#include "platform/movie/ffmpeg/CustomIo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <cstring>

namespace qm::movie {

namespace {

constexpr int kKeyFrameInterval = 4;

struct MemoryOutput {
    std::vector<std::uint8_t> bytes;
    std::int64_t position = 0;
};

int writeMemory(void* opaque, std::uint8_t* buffer, int size)
{
    auto* out = static_cast<MemoryOutput*>(opaque);
    // The muxer seeks back to patch sizes it learns late, so a write may overlap old bytes: with
    // 100 bytes stored and position 40, 20 more end at 60 and the size stays 100.
    const std::size_t end = std::size_t(out->position) + std::size_t(size);
    if (out->bytes.size() < end)
        out->bytes.resize(end);
    std::memcpy(out->bytes.data() + out->position, buffer, std::size_t(size));
    out->position = std::int64_t(end);
    return size;
}

std::int64_t seekMemory(void* opaque, std::int64_t offset, int whence)
{
    auto* out = static_cast<MemoryOutput*>(opaque);
    const auto size = std::int64_t(out->bytes.size());
    if (whence & AVSEEK_SIZE)
        return size;
    const std::int64_t base = whence == SEEK_CUR ? out->position : whence == SEEK_END ? size : 0;
    if (base + offset < 0)
        return AVERROR(EINVAL);
    out->position = base + offset;
    return out->position;
}

struct Encoder {
    MemoryOutput output;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    std::vector<std::uint8_t> bgra;

    // Each call accepts null, so an Encoder that failed halfway can be destroyed; the I/O context
    // goes after the muxer that points to it.
    ~Encoder()
    {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        avformat_free_context(format);
        closeCustomIo(io);
    }

    bool openCodec(const MovieInfo& info, FfmpegMovieWriter::Codec kind)
    {
        const bool lossless = kind == FfmpegMovieWriter::Codec::Lossless;
        const AVCodec* encoder = avcodec_find_encoder(lossless ? AV_CODEC_ID_FFV1 : AV_CODEC_ID_MPEG4);
        codec = encoder ? avcodec_alloc_context3(encoder) : nullptr;
        if (!codec)
            return false;
        codec->width = int(info.width);
        codec->height = int(info.height);
        // One tick is one frame, which lets encode take plain frame indexes as timestamps:
        // 30000/1001 frames per second gives a tick of 1001/30000 s.
        codec->time_base = AVRational{int(info.frameRateDiv), int(info.frameRate)};
        codec->framerate = AVRational{int(info.frameRate), int(info.frameRateDiv)};
        codec->pix_fmt = !lossless ? AV_PIX_FMT_YUV420P : info.hasAlpha ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR0;
        codec->gop_size = lossless ? 1 : kKeyFrameInterval;
        codec->max_b_frames = 0;
        codec->thread_count = 1;
        if (!lossless) {
            codec->flags |= AV_CODEC_FLAG_QSCALE;
            codec->global_quality = FF_QP2LAMBDA * 2;
        }
        // Matroska stores codec headers once, in the track header, and the encoder has to know
        // that before it is opened.
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        return avcodec_open2(codec, encoder, nullptr) >= 0;
    }

    bool open(const MovieInfo& info, FfmpegMovieWriter::Codec kind)
    {
        // openCodec reads the muxer's flags, so the format context comes first.
        if (avformat_alloc_output_context2(&format, nullptr, "matroska", nullptr) < 0 || !openCodec(info, kind))
            return false;
        stream = avformat_new_stream(format, nullptr);
        io = openCustomIo(&output, nullptr, writeMemory, seekMemory);
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (!stream || !io || !frame || !packet || avcodec_parameters_from_context(stream->codecpar, codec) < 0)
            return false;
        stream->time_base = codec->time_base;
        stream->avg_frame_rate = codec->framerate;
        format->pb = io;
        frame->format = codec->pix_fmt;
        frame->width = codec->width;
        frame->height = codec->height;
        bgra.assign(std::size_t(info.width) * info.height * 4, 0);
        scaler = sws_getContext(codec->width, codec->height, AV_PIX_FMT_BGRA, codec->width, codec->height,
                                codec->pix_fmt, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        return scaler && av_frame_get_buffer(frame, 0) >= 0 && avformat_write_header(format, nullptr) >= 0;
    }

    bool drain()
    {
        for (;;) {
            const int got = avcodec_receive_packet(codec, packet);
            // Needing more input and being fully flushed both mean that no packet is left for now,
            // which is success.
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return true;
            if (got < 0)
                return false;
            packet->stream_index = stream->index;
            packet->duration = 1;
            // The muxer may have replaced the stream's time base when the header was written; with
            // milliseconds at 25 frames per second, timestamp 3 becomes 120.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            if (av_interleaved_write_frame(format, packet) < 0)
                return false;
        }
    }

    bool encode(std::int64_t pts)
    {
        // The encoder may still hold a reference to the last picture's buffer; in that case this
        // gives the frame a buffer of its own.
        if (av_frame_make_writable(frame) < 0)
            return false;
        const std::uint8_t* planes[4] = {bgra.data(), nullptr, nullptr, nullptr};
        const int strides[4] = {codec->width * 4, 0, 0, 0};
        sws_scale(scaler, planes, strides, 0, codec->height, frame->data, frame->linesize);
        frame->pts = pts;
        return avcodec_send_frame(codec, frame) >= 0 && drain();
    }

    bool finish()
    {
        return avcodec_send_frame(codec, nullptr) >= 0 && drain() && av_write_trailer(format) >= 0;
    }
};

} // namespace

std::vector<std::uint8_t> FfmpegMovieWriter::write(const MovieInfo& info, Codec codec, const DrawFrame& draw)
{
    if (info.width == 0 || info.height == 0 || info.frameRate == 0 || info.frameRateDiv == 0)
        return {};
    Encoder encoder;
    if (!encoder.open(info, codec))
        return {};
    for (std::uint32_t n = 1; n <= info.frameCount; ++n) {
        // The picture is not cleared between frames: whatever draw leaves untouched shows the
        // previous frame's pixels.
        draw(n, encoder.bgra.data());
        if (!encoder.encode(n - 1))
            return {};
    }
    if (!encoder.finish())
        return {};
    return std::move(encoder.output.bytes);
}

} // namespace qm::movie
