/*
 * Reads and writes DDS images: a 128-byte header followed by the levels of each face, largest
 * first. DdsFile::parse checks the header, then walks the faces and levels and records where each
 * one lies; it copies no pixels, so the input bytes must outlive the image. DdsFile::write lays
 * down the same fields in the same order and appends the level bytes as given. DXT formats are
 * identified by their four-character code, the others by the channel masks of PixelCodec.
 */
#include "platform/gfx/texture/DdsFile.h"

#include <algorithm>

#include "platform/gfx/SurfaceMemory.h"
#include "platform/gfx/texture/PixelCodec.h"

namespace qm::gfx {

namespace {

constexpr std::uint32_t kMagic = makeFourCC('D', 'D', 'S', ' ');
// The 4-byte magic plus the 124-byte header.
constexpr std::size_t kFileHeaderBytes = 128;
constexpr std::uint32_t kHeaderSize = 124;
constexpr std::uint32_t kPixelFormatSize = 32;
constexpr std::uint32_t kMaxEdge = 16384;

namespace flag {
constexpr std::uint32_t Caps = 0x1, Height = 0x2, Width = 0x4, PixelFormat = 0x1000, MipMapCount = 0x20000;
constexpr std::uint32_t LinearSize = 0x80000, Pitch = 0x8;
} // namespace flag
namespace pf {
constexpr std::uint32_t AlphaPixels = 0x1, Alpha = 0x2, FourCC = 0x4, Rgb = 0x40, Luminance = 0x20000;
}
namespace caps {
constexpr std::uint32_t Complex = 0x8, Texture = 0x1000, MipMap = 0x400000;
// AllFaces is six bits, one for each side of the cube.
constexpr std::uint32_t CubeMap = 0x200, AllFaces = 0xFC00, Volume = 0x200000;
} // namespace caps

// Reads little-endian and doesn't check the range: at + 3 must lie inside d. The top byte is
// widened to unsigned first so that its high bit doesn't land in the sign of an int.
std::uint32_t u32(std::span<const std::uint8_t> d, std::size_t at)
{
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

void put(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

Format pixelFormat(std::span<const std::uint8_t> d)
{
    // The pixel format block starts at byte 76 of the file. From there flags are at 4, the code at
    // 8, the bit count at 12 and the red, green, blue and alpha masks at 16 to 28.
    const std::size_t p = 76;
    if (u32(d, p) != kPixelFormatSize)
        return Format::Unknown;
    const std::uint32_t flags = u32(d, p + 4);
    if (flags & pf::FourCC) {
        const auto f = static_cast<Format>(u32(d, p + 8));
        return f == Format::DXT1 || f == Format::DXT2 || f == Format::DXT3 || f == Format::DXT4 || f == Format::DXT5
            ? f
            : Format::Unknown;
    }
    if (!(flags & (pf::Rgb | pf::Luminance | pf::Alpha)))
        return Format::Unknown;
    // For alpha-only formats the colour masks are ignored, whatever the file holds there.
    const bool alphaOnly = (flags & pf::Alpha) != 0;
    const std::uint32_t alpha = flags & (pf::AlphaPixels | pf::Alpha) ? u32(d, p + 28) : 0;
    const PixelLayout* l = PixelCodec::match(u32(d, p + 12), alphaOnly ? 0 : u32(d, p + 16), alphaOnly ? 0 : u32(d, p + 20),
                                             alphaOnly ? 0 : u32(d, p + 24), alpha, (flags & pf::Luminance) != 0);
    return l ? l->format : Format::Unknown;
}

void writePixelFormat(Format format, std::vector<std::uint8_t>& out)
{
    // Both paths below write eight values, 32 bytes in total, because the caps fields must follow
    // at byte 108.
    put(out, kPixelFormatSize);
    const PixelLayout* l = PixelCodec::layout(format);
    // Formats without a layout are written as a code, the Format value itself, which pixelFormat
    // casts back. DdsFile::write lets only DXT formats get this far without one.
    if (!l) {
        put(out, pf::FourCC);
        put(out, static_cast<std::uint32_t>(format));
        for (int i = 0; i < 5; ++i)
            put(out, 0);
        return;
    }
    std::uint32_t flags = l->luminance ? pf::Luminance : (l->red ? pf::Rgb : pf::Alpha);
    if (l->alpha && (l->red || l->luminance))
        flags |= pf::AlphaPixels;
    put(out, flags);
    put(out, 0);
    put(out, l->bytes * 8);
    put(out, l->red);
    put(out, l->green);
    put(out, l->blue);
    put(out, l->alpha);
}

} // namespace

std::uint32_t fullMipChain(std::uint32_t width, std::uint32_t height)
{
    // The longer edge decides: 256x64 halves eight times to reach 1 and so has 9 levels.
    std::uint32_t levels = 1;
    for (std::uint32_t edge = std::max(width, height); edge > 1; edge >>= 1)
        ++levels;
    return levels;
}

bool DdsFile::parse(std::span<const std::uint8_t> data, DdsImage& out)
{
    // The size test comes first, since the header reads below rely on 128 bytes being there.
    if (data.size() < kFileHeaderBytes || u32(data, 0) != kMagic || u32(data, 4) != kHeaderSize)
        return false;
    const std::uint32_t flags = u32(data, 8);
    const std::uint32_t height = u32(data, 12);
    const std::uint32_t width = u32(data, 16);
    // The count is used only when its flag is set, and a stored 0 means one level.
    const std::uint32_t mips = flags & flag::MipMapCount ? std::max(1u, u32(data, 28)) : 1;
    const std::uint32_t caps2 = u32(data, 112);
    const Format format = pixelFormat(data);
    const bool cube = (caps2 & caps::CubeMap) != 0;
    // The mip limit also bounds the shifts below: with edges up to 16384 there are at most 15
    // levels.
    if (format == Format::Unknown || width == 0 || height == 0 || width > kMaxEdge || height > kMaxEdge
        || mips > fullMipChain(width, height) || (caps2 & caps::Volume) || (cube && (caps2 & caps::AllFaces) != caps::AllFaces)
        || (cube && width != height))
        return false;
    DdsImage image;
    image.info = {width, height, 1, mips, format, cube ? ResourceType::CubeTexture : ResourceType::Texture,
                  ImageFileFormat::Dds};
    image.faces = cube ? 6 : 1;
    std::size_t at = kFileHeaderBytes;
    for (std::uint32_t face = 0; face < image.faces; ++face)
        for (std::uint32_t level = 0; level < mips; ++level) {
            // The shorter edge reaches 1 early and stays there: level 5 of 64x16 is 2x1.
            const std::uint64_t bytes = SurfaceMemory::byteSize(format, std::max(1u, width >> level), std::max(1u, height >> level));
            // at never passes the end of data, so the subtraction can't wrap, whereas adding a
            // huge size to at could.
            if (bytes > data.size() - at)
                return false;
            image.levels.push_back(data.subspan(at, static_cast<std::size_t>(bytes)));
            at += static_cast<std::size_t>(bytes);
        }
    // out is assigned only here, so a refused file leaves it untouched.
    out = std::move(image);
    return true;
}

bool DdsFile::write(const ImageInfo& info, std::uint32_t faces, const std::vector<std::vector<std::uint8_t>>& levels,
                    std::vector<std::uint8_t>& out)
{
    const bool dxt = info.format == Format::DXT1 || info.format == Format::DXT2 || info.format == Format::DXT3
        || info.format == Format::DXT4 || info.format == Format::DXT5;
    // A cube map with 9 mip levels needs 6 * 9 = 54 entries. This runs before out is cleared, so a
    // refusal keeps its old content.
    if ((!dxt && !PixelCodec::layout(info.format)) || levels.size() != static_cast<std::size_t>(faces) * info.mipLevels)
        return false;
    out.clear();
    put(out, kMagic);
    put(out, kHeaderSize);
    put(out, flag::Caps | flag::Height | flag::Width | flag::PixelFormat | flag::MipMapCount
                 | (dxt ? flag::LinearSize : flag::Pitch));
    put(out, info.height);
    put(out, info.width);
    // Compressed files store the byte size of the whole top level here, others that of one row,
    // hence the height of 1. The flag set above tells which.
    const std::uint64_t top = SurfaceMemory::byteSize(info.format, info.width, dxt ? info.height : 1);
    put(out, static_cast<std::uint32_t>(top));
    put(out, 0);
    put(out, info.mipLevels);
    // Fills bytes 32 to 75, so that the pixel format starts at 76.
    for (int i = 0; i < 11; ++i)
        put(out, 0);
    writePixelFormat(info.format, out);
    const bool complex = info.mipLevels > 1 || faces == 6;
    put(out, caps::Texture | (complex ? caps::Complex : 0) | (info.mipLevels > 1 ? caps::MipMap : 0));
    put(out, faces == 6 ? caps::CubeMap | caps::AllFaces : 0);
    // Completes the 128 bytes after which parse expects the first level.
    for (int i = 0; i < 3; ++i)
        put(out, 0);
    for (const auto& level : levels)
        out.insert(out.end(), level.begin(), level.end());
    return true;
}

} // namespace qm::gfx
