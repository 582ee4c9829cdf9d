/*
 * Synthesises a sine tone or silence and encodes it to an Ogg Vorbis file in memory. The three
 * header packets go first, then samples are fed in chunks; after each chunk the finished blocks
 * pass through analysis and bitrate management into the Ogg stream, and its full pages are
 * appended to the output. One encoder object holds the libvorbis and libogg state for the whole
 * run.
 */
#include "VorbisEncoder.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <numbers>

namespace qm::tools {

namespace {

void appendPage(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// Encoder state, freed in reverse order of creation.
struct Encoder {
    vorbis_info info{};
    vorbis_comment comment{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    ogg_stream_state stream{};
    // Set once dsp, block and stream are initialised; a refused setup returns earlier, and the
    // destructor then clears only info and comment.
    bool analysing = false;

    Encoder() { vorbis_info_init(&info); vorbis_comment_init(&comment); }
    ~Encoder()
    {
        if (analysing) {
            ogg_stream_clear(&stream);
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }

    void drain(std::vector<uint8_t>& out)
    {
        ogg_packet packet;
        ogg_page page;
        // One write may complete no block or several, so this loops until libvorbis wants more
        // samples. Packets too few to fill a page stay in the stream for later calls.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page))
                    appendPage(out, page);
            }
        }
    }
};

} // namespace

float toneSample(const ToneSpec& spec, uint64_t frame, int channel)
{
    (void)channel;
    if (spec.frequency <= 0.0)
        return 0.0f;
    // Time comes from the absolute frame, so chunks join without a phase jump. At 441 Hz and 44100
    // frames per second a period is 100 frames, and frame 25 gives the full amplitude.
    const double t = double(frame) / double(spec.rate);
    return float(spec.amplitude * std::sin(2.0 * std::numbers::pi * spec.frequency * t));
}

std::vector<uint8_t> encodeTone(const ToneSpec& spec)
{
    std::vector<uint8_t> out;
    Encoder e;
    if (vorbis_encode_init_vbr(&e.info, spec.channels, long(spec.rate), spec.quality) != 0)
        return {};
    vorbis_comment_add_tag(&e.comment, "ENCODER", "qm-ogg");
    vorbis_analysis_init(&e.dsp, &e.info);
    vorbis_block_init(&e.dsp, &e.block);
    ogg_stream_init(&e.stream, 0x716d6f67);
    e.analysing = true;

    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&e.dsp, &e.comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&e.stream, &header);
    ogg_stream_packetin(&e.stream, &commentHeader);
    ogg_stream_packetin(&e.stream, &codeHeader);
    ogg_page page;
    // Flushing ends the page after the headers, since Vorbis audio must begin on a fresh page.
    while (ogg_stream_flush(&e.stream, &page))
        appendPage(out, page);

    const uint64_t total = uint64_t(std::llround(spec.seconds * double(spec.rate)));
    constexpr uint64_t kChunk = 1024;
    for (uint64_t done = 0; done < total;) {
        // The last chunk may be short: 44100 frames make 43 chunks of 1024 and one of 68.
        const uint64_t n = std::min(kChunk, total - done);
        float** buffer = vorbis_analysis_buffer(&e.dsp, int(n));
        for (uint64_t i = 0; i < n; ++i)
            for (int c = 0; c < spec.channels; ++c)
                buffer[c][i] = toneSample(spec, done + i, c);
        vorbis_analysis_wrote(&e.dsp, int(n));
        e.drain(out);
        done += n;
    }
    // Writing zero samples marks the end of the stream, letting the next drain fetch the final
    // blocks.
    vorbis_analysis_wrote(&e.dsp, 0);
    e.drain(out);
    while (ogg_stream_flush(&e.stream, &page))
        appendPage(out, page);
    return out;
}

} // namespace qm::tools
