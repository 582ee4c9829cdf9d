/*
 * Holds an image as float colours on its way from one format to another. decode fills it from
 * plain texels or, through DxtDecoder, from DXT blocks; resized and applyColorKey work on the
 * floats; encode packs them into the destination's layout or hands 8-bit RGBA to DxtEncoder. The
 * texels lie row by row without padding, so a pitch matters only in encode.
 */
#include "platform/gfx/texture/TexelImage.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/texture/DxtDecoder.h"
#include "platform/gfx/texture/DxtEncoder.h"
#include "platform/gfx/texture/PixelCodec.h"
#include "platform/gfx/texture/TextureTypes.h"

namespace qm::gfx {

namespace {

// Rounds to the nearest step: 0.5 becomes 127.5 and then 128.
std::uint32_t to8(float v)
{
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

} // namespace

TexelImage::TexelImage(std::uint32_t width, std::uint32_t height)
    : width_(width), height_(height), texels_(static_cast<std::size_t>(width) * height)
{
}

bool TexelImage::decode(Format format, std::span<const std::uint8_t> bytes, std::uint32_t width, std::uint32_t height,
                        TexelImage& out)
{
    // Declared at this scope because bytes may be pointed at it and is read until the last loop
    // ends.
    std::vector<std::uint8_t> expanded;
    const PixelLayout* layout = PixelCodec::layout(format);
    if (!layout) {
        expanded = DxtDecoder::decode(format, bytes, width, height);
        // Empty covers both a format that is neither plain nor DXT and a block span that is too
        // short.
        if (expanded.empty())
            return false;
        bytes = expanded;
        layout = PixelCodec::layout(Format::A8R8G8B8);
    }
    // Checked before out is replaced, so a short input leaves the caller's image as it was; 4x4
    // texels of R5G6B5 need 32 bytes.
    if (bytes.size() < static_cast<std::size_t>(width) * height * layout->bytes)
        return false;
    out = TexelImage(width, height);
    for (std::size_t i = 0; i < out.texels_.size(); ++i)
        out.texels_[i] = PixelCodec::read(*layout, bytes.data() + i * layout->bytes);
    return true;
}

bool TexelImage::encode(Format format, std::uint8_t* bits, std::int32_t pitch) const
{
    const PixelLayout* layout = PixelCodec::layout(format);
    // DxtEncoder takes bytes in R, G, B, A order, unlike the B, G, R, A order that decode gets
    // back from DxtDecoder.
    if (!layout && DxtEncoder::isDxt(format)) {
        std::vector<std::uint8_t> rgba(texels_.size() * 4);
        for (std::size_t i = 0; i < texels_.size(); ++i) {
            const ColorValue& c = texels_[i];
            rgba[i * 4] = static_cast<std::uint8_t>(to8(c.r));
            rgba[i * 4 + 1] = static_cast<std::uint8_t>(to8(c.g));
            rgba[i * 4 + 2] = static_cast<std::uint8_t>(to8(c.b));
            rgba[i * 4 + 3] = static_cast<std::uint8_t>(to8(c.a));
        }
        return DxtEncoder::encode(format, rgba, width_, height_, bits, pitch);
    }
    if (!layout)
        return false;
    // The row offset is computed signed, so a negative pitch steps backwards through memory.
    for (std::uint32_t y = 0; y < height_; ++y)
        for (std::uint32_t x = 0; x < width_; ++x)
            PixelCodec::write(*layout, at(x, y), bits + static_cast<std::ptrdiff_t>(y) * pitch + x * layout->bytes);
    return true;
}

// Plain mean over the texels from x0 up to but not including x1, and likewise for y; colour is not
// weighted by alpha. The ranges must not be empty, because the sum is divided by their area.
ColorValue TexelImage::boxAverage(std::uint32_t x0, std::uint32_t x1, std::uint32_t y0, std::uint32_t y1) const
{
    ColorValue sum;
    for (std::uint32_t y = y0; y < y1; ++y)
        for (std::uint32_t x = x0; x < x1; ++x) {
            const ColorValue& c = at(x, y);
            sum.r += c.r;
            sum.g += c.g;
            sum.b += c.b;
            sum.a += c.a;
        }
    const auto n = static_cast<float>((x1 - x0) * (y1 - y0));
    return {sum.r / n, sum.g / n, sum.b / n, sum.a / n};
}

TexelImage TexelImage::resized(std::uint32_t width, std::uint32_t height, std::uint32_t filter) const
{
    TexelImage out(width, height);
    const std::uint32_t kind = filter & 0xFF;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            if (kind == texfilter::None) {
                if (x < width_ && y < height_)
                    out.at(x, y) = at(x, y);
                continue;
            }
            // The product is taken in 64 bits so that large sizes cannot overflow. Rounding down
            // picks the first source texel covered: going from 4 texels to 2, x = 1 starts at 2.
            const auto x0 = static_cast<std::uint32_t>(std::uint64_t{x} * width_ / width);
            const auto y0 = static_cast<std::uint32_t>(std::uint64_t{y} * height_ / height);
            if (kind == texfilter::Point) {
                out.at(x, y) = at(x0, y0);
                continue;
            }
            // A box ends where the next one starts, so 5 texels shrunk to 2 average texels 0-1 and
            // 2-4. When enlarging, start and end can coincide, and max keeps the box at least one
            // texel wide.
            const auto x1 = std::max(x0 + 1, static_cast<std::uint32_t>(std::uint64_t{x + 1} * width_ / width));
            const auto y1 = std::max(y0 + 1, static_cast<std::uint32_t>(std::uint64_t{y + 1} * height_ / height));
            out.at(x, y) = boxAverage(x0, x1, y0, y1);
        }
    return out;
}

void TexelImage::applyColorKey(Color key)
{
    // Alpha takes part in the comparison. Texels from formats without alpha decode as opaque, so a
    // key for them needs 0xFF in its top byte.
    for (ColorValue& c : texels_)
        if ((to8(c.a) << 24 | to8(c.r) << 16 | to8(c.g) << 8 | to8(c.b)) == key)
            c = {};
}

} // namespace qm::gfx
