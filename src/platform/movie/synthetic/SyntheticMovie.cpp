/*
 * Turns a movie description into a fixed little-endian record and back, and computes the pixels of
 * its frames. Writing and parsing must keep the same field order, since the record holds no field
 * names.
 */
#include "platform/movie/synthetic/SyntheticMovie.h"

#include <cstring>

namespace qm::movie {

namespace {

constexpr char kMagic[8] = {'Q', 'M', 'S', 'Y', 'N', 'M', 'O', 'V'};
constexpr std::uint32_t kAlphaFlag = 1;

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    // Lowest byte first on any machine: 640 (0x280) is stored as 80 02 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t getU32(const std::uint8_t* p)
{
    // Widened before shifting, as a byte promotes to int and 0x80 shifted by 24 would not fit one.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

bool playable(const MovieInfo& i)
{
    return i.width > 0 && i.width <= SyntheticMovie::kMaxEdge && i.height > 0 && i.height <= SyntheticMovie::kMaxEdge
        && i.frameCount > 0 && i.frameRate > 0 && i.frameRateDiv > 0;
}

} // namespace

std::vector<std::uint8_t> SyntheticMovie::bytes() const
{
    std::vector<std::uint8_t> out(kMagic, kMagic + sizeof kMagic);
    for (std::uint32_t v : {info.width, info.height, info.frameCount, info.frameRate, info.frameRateDiv,
                            info.hasAlpha ? kAlphaFlag : 0u})
        putU32(out, v);
    return out;
}

std::optional<SyntheticMovie> SyntheticMovie::parse(const std::uint8_t* record, std::size_t size)
{
    if (size < kRecordSize || std::memcmp(record, kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    const std::uint8_t* p = record + sizeof kMagic;
    SyntheticMovie movie;
    movie.info.width = getU32(p);
    movie.info.height = getU32(p + 4);
    movie.info.frameCount = getU32(p + 8);
    movie.info.frameRate = getU32(p + 12);
    movie.info.frameRateDiv = getU32(p + 16);
    movie.info.hasAlpha = (getU32(p + 20) & kAlphaFlag) != 0;
    if (!playable(movie.info))
        return std::nullopt;
    return movie;
}

std::uint32_t SyntheticMovie::pixel(std::uint32_t frame, std::uint32_t x, std::uint32_t y) const
{
    // With alpha, frame 3 at x 10, y 20 gets 3 * 16 + 10 + 20 = 78 (0x4E), making the pixel
    // 0x4E140A03; sums above 255 wrap.
    const std::uint32_t alpha = info.hasAlpha ? ((frame * 16 + x + y) & 0xFF) : 0xFF;
    return alpha << 24 | (y & 0xFF) << 16 | (x & 0xFF) << 8 | (frame & 0xFF);
}

} // namespace qm::movie
