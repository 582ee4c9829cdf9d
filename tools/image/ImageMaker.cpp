/*
 * Makes image files in memory from a Texels description and can write the bytes to disk. Every
 * maker takes its colours from Texels::at, so given texels, a gradient or a plain colour work
 * alike for each format. DDS data is encoded here level by level and then passed to
 * DdsFile::write, TGA is laid out by hand, and JPEG and PNG go through an ImageBuffer to the
 * engine's codecs. A failed DDS answers false, a failed JPEG or PNG gives an empty vector.
 */
#include "ImageMaker.h"

#include "core/stream/MemoryStream.h"
#include "platform/gfx/texture/DdsFile.h"
#include "render/image/ImageBuffer.h"
#include "render/image/ImageCodecs.h"
#include "render/image/PngCodec.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>

namespace qm::image {

namespace {

// Lowest byte first, so a colour 0xAARRGGBB lands in the file as blue, green, red, alpha.
void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Keeps the top 5, 6 and 5 bits of red, green and blue: 0xFF808080 gives 16, 32 and 16, packed as
// 0x8410.
uint32_t to565(uint32_t argb)
{
    return ((argb >> 19) & 0x1F) << 11 | ((argb >> 10) & 0x3F) << 5 | ((argb >> 3) & 0x1F);
}

// One 4x4 block of a single colour: colour 0 everywhere.
void dxtBlock(const std::string& format, uint32_t argb, std::vector<uint8_t>& out)
{
    const uint32_t a = argb >> 24;
    if (format == "dxt3") {
        // DXT3 stores 4 bits of alpha per texel, two texels a byte. The high half of the alpha is
        // doubled, so 0x80 becomes 0x88, and 8 such bytes cover the 16 texels.
        const uint8_t nibbles = uint8_t((a >> 4) | (a & 0xF0));
        for (int i = 0; i < 8; ++i)
            out.push_back(nibbles);
    } else if (format == "dxt5") {
        // Two equal alpha end points, then 48 bits of zero indices, which pick the first end point
        // for each texel.
        out.push_back(uint8_t(a));
        out.push_back(uint8_t(a));
        for (int i = 0; i < 6; ++i)
            out.push_back(0);
    }
    const uint32_t c = to565(argb);
    // Equal end points put a DXT1 block in its three-colour mode, where index 3 means transparent;
    // the zero indices below stay clear of it.
    put16(out, c);
    put16(out, c);
    put32(out, 0);
}

// Coordinates are those of the level itself, not scaled to the top level, so a gradient starts at
// 0 again in each level. A DXT block takes the texel at its top left corner, so there the gradient
// moves in steps of 4.
std::vector<uint8_t> level(const std::string& format, const Texels& t, uint32_t w, uint32_t h)
{
    std::vector<uint8_t> out;
    if (format.rfind("dxt", 0) == 0) {
        // Sizes round up to whole blocks: 5 texels need (5 + 3) / 4 = 2 blocks, and a 1 x 1 level
        // still needs one.
        for (uint32_t by = 0; by < std::max(1u, (h + 3) / 4); ++by)
            for (uint32_t bx = 0; bx < std::max(1u, (w + 3) / 4); ++bx)
                dxtBlock(format, t.at(bx * 4, by * 4), out);
        return out;
    }
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t c = t.at(x, y);
            // The grey value is the red channel alone; green and blue are not mixed in.
            if (format == "l8")
                out.push_back(uint8_t(c >> 16));
            else if (format == "a8")
                out.push_back(uint8_t(c >> 24));
            else
                put32(out, format == "x8r8g8b8" ? (c | 0xFF000000u) : c);
        }
    return out;
}

ImageBuffer bufferOf(const Texels& t, bool alpha)
{
    ImageBuffer image;
    // The height goes in before the width.
    image.setSize(alpha, int32_t(t.height), int32_t(t.width));
    uint8_t* p = image.pixels();
    for (uint32_t y = 0; y < t.height; ++y)
        for (uint32_t x = 0; x < t.width; ++x) {
            const uint32_t c = t.at(x, y);
            uint8_t* d = p + (size_t(y) * t.width + x) * size_t(image.bytesPerPixel());
            d[0] = uint8_t(c);
            d[1] = uint8_t(c >> 8);
            d[2] = uint8_t(c >> 16);
            if (alpha)
                d[3] = uint8_t(c >> 24);
        }
    return image;
}

} // namespace

uint32_t Texels::at(uint32_t x, uint32_t y) const
{
    // Given texels win over the gradient and the colour; an index past their end falls back to
    // those.
    if (pixels && size_t(y) * width + x < pixels->size())
        return (*pixels)[size_t(y) * width + x];
    if (!gradient)
        return color;
    // Alpha and blue stay from the colour: 0xFF808080 at x 5, y 3 gives 0xFF050380.
    return (color & 0xFF0000FFu) | (x & 0xFF) << 16 | (y & 0xFF) << 8;
}

bool makeDds(const std::string& format, const Texels& t, uint32_t levels, bool cube, std::vector<uint8_t>& out)
{
    static const std::map<std::string, gfx::Format> formats = {
        {"a8r8g8b8", gfx::Format::A8R8G8B8}, {"x8r8g8b8", gfx::Format::X8R8G8B8}, {"l8", gfx::Format::L8},
        {"a8", gfx::Format::A8}, {"dxt1", gfx::Format::DXT1}, {"dxt3", gfx::Format::DXT3},
        {"dxt5", gfx::Format::DXT5}};
    const auto f = formats.find(format);
    if (f == formats.end())
        return false;
    gfx::ImageInfo info;
    info.width = t.width;
    // Cube faces are square, so the given height is ignored for them.
    info.height = cube ? t.width : t.height;
    info.format = f->second;
    info.mipLevels = levels ? levels : gfx::fullMipChain(info.width, info.height);
    info.resourceType = cube ? gfx::ResourceType::CubeTexture : gfx::ResourceType::Texture;
    std::vector<std::vector<uint8_t>> data;
    // DDS keeps a cube face by face, each with its whole mip chain, and the data must be in that
    // order. The size halves per level but stops at 1: 8 x 2 at level 3 is 1 x 1.
    for (uint32_t face = 0; face < (cube ? 6u : 1u); ++face)
        for (uint32_t l = 0; l < info.mipLevels; ++l)
            data.push_back(level(format, t, std::max(1u, info.width >> l), std::max(1u, info.height >> l)));
    return gfx::DdsFile::write(info, cube ? 6 : 1, data, out);
}

std::vector<uint8_t> makeTga(const Texels& t, const TgaOptions& o)
{
    const uint32_t bpp = o.alpha ? 4 : 3;
    std::vector<uint8_t> out(18, 0);
    // The length byte must match the four id bytes pushed after the header.
    out[0] = o.imageId ? 4 : 0;
    // 2 is plain true colour, 10 run-length true colour, 3 grey. Grey changes only this byte; the
    // texels are still written with 3 or 4 bytes.
    out[2] = o.grey ? 3 : o.runLength ? 10 : 2;
    out[12] = uint8_t(t.width);
    out[13] = uint8_t(t.width >> 8);
    out[14] = uint8_t(t.height);
    out[15] = uint8_t(t.height >> 8);
    out[16] = uint8_t(o.depth ? o.depth : bpp * 8);
    // Bit 0x20 says the first row is the top one; the low bits give the number of alpha bits.
    out[17] = uint8_t((o.bottomUp ? 0 : 0x20) | (o.alpha ? 8 : 0));
    if (o.imageId)
        for (const char c : {'i', 'd', '!', '!'}) // a range insert here trips GCC 12's bounds check
            out.push_back(uint8_t(c));
    for (uint32_t r = 0; r < t.height; ++r) {
        // Bottom-up files start with the last row: of 4 rows, r 0 writes y 3.
        const uint32_t y = o.bottomUp ? t.height - 1 - r : r;
        for (uint32_t x = 0; x < t.width; ++x) {
            const uint32_t c = t.at(x, y);
            // A packet header of 0x00 is one literal pixel, so a 24-bit pixel takes 4 bytes here.
            if (o.runLength) {
                // Runs of one pixel each, but the first pixel of a row as a 4-pixel run when it fits.
                out.push_back(0x00);
            }
            for (uint32_t b = 0; b < bpp; ++b)
                out.push_back(uint8_t(c >> (8 * b)));
        }
    }
    // The header keeps the full size, so a reader runs out of data within the last pixel.
    if (o.shortData)
        out.resize(out.size() - bpp);
    return out;
}

std::vector<uint8_t> makeJpeg(const Texels& t, int32_t quality)
{
    ImageBuffer image = bufferOf(t, false);
    MemoryStream stream(true);
    if (!writeJpegToStream(image, quality, stream))
        return {};
    return std::vector<uint8_t>(stream.data(), stream.data() + stream.size());
}

std::vector<uint8_t> makePng(const Texels& t, bool greyAlpha, bool withAlpha)
{
    // The grey PNG takes its values from the alpha, so the buffer needs an alpha channel even when
    // withAlpha is false.
    ImageBuffer image = bufferOf(t, withAlpha || greyAlpha);
    PngImage png;
    MemoryStream stream(true);
    if (!PngCodec::pushToPNG(image, png, greyAlpha) || !PngCodec::savePNGdata(png, stream))
        return {};
    return std::vector<uint8_t>(stream.data(), stream.data() + stream.size());
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace qm::image
