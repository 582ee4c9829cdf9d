/*
 * Holds a surface either as one 64-bit value standing for every pixel or as a full byte buffer,
 * and moves from the first to the second when bytes are needed. Locking, partial fills and
 * stretching go through materialize(), and nothing here returns a surface to the single-value
 * state. A clear takes two steps: an encode function turns colour or depth into a value and a
 * mask, and fillPixels() merges these into the pixels, changing only the masked bits.
 */
#include "platform/gfx/SurfaceMemory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/DrawTypes.h"

namespace qm::gfx {

namespace {

// Rounds up, so a partly covered block counts as a whole one: size 5 with edge 4 gives (5 + 3) / 4
// = 2. The edge must not be zero.
std::uint32_t blocksAcross(std::uint32_t size, std::uint32_t edge)
{
    return (size + edge - 1) / edge;
}

std::uint64_t depthBits(float z, unsigned bits)
{
    const double clamped = std::clamp(static_cast<double>(z), 0.0, 1.0);
    const double top = static_cast<double>((std::uint64_t{1} << bits) - 1);
    return static_cast<std::uint64_t>(std::llround(clamped * top));
}

} // namespace

SurfaceMemory::SurfaceMemory(Format format, std::uint32_t width, std::uint32_t height)
    : format_(format), width_(width), height_(height)
{
    const FormatLayout layout = formatLayout(format);
    blockBytes_ = layout.blockBytes;
    blockEdge_ = layout.blockEdge;
    pitch_ = blocksAcross(width, blockEdge_) * blockBytes_;
    size_ = static_cast<std::size_t>(byteSize(format, width, height));
    // The single value is a 64-bit integer, so only whole-pixel formats of 1 to 8 bytes can use
    // it; others get zeroed memory at once.
    uniform_ = blockEdge_ == 1 && blockBytes_ > 0 && blockBytes_ <= 8;
    if (!uniform_)
        bytes_.assign(size_, 0);
}

// The value is written even when the answer is false, but then it may be stale and must not be
// used.
bool SurfaceMemory::uniform(std::uint64_t& value) const
{
    value = uniformValue_;
    return uniform_;
}

// Const, yet it changes the mutable members, so even reading a const surface may allocate.
// Pointers into the buffer may be taken only after this call.
void SurfaceMemory::materialize() const
{
    if (!uniform_)
        return;
    uniform_ = false;
    bytes_.assign(size_, 0);
    if (uniformValue_ == 0)
        return;
    // Copies the low bytes of the value, which relies on a little-endian machine. Zero needs no
    // loop because the buffer was just filled with zeros.
    for (std::size_t at = 0; at + blockBytes_ <= size_; at += blockBytes_)
        std::memcpy(bytes_.data() + at, &uniformValue_, blockBytes_);
}

std::uint64_t SurfaceMemory::byteSize(Format format, std::uint32_t width, std::uint32_t height)
{
    const FormatLayout layout = formatLayout(format);
    // The first factor is widened to 64 bits so that the product of large sizes does not wrap at
    // 32 bits.
    return std::uint64_t{blocksAcross(width, layout.blockEdge)} * layout.blockBytes
        * blocksAcross(height, layout.blockEdge);
}

Rect SurfaceMemory::whole() const
{
    return Rect{0, 0, static_cast<std::int32_t>(width_), static_cast<std::int32_t>(height_)};
}

// Right and bottom are exclusive. Empty or inverted rectangles are rejected, so a surface with a
// zero side contains no rectangle.
bool SurfaceMemory::contains(const Rect& r) const
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom
        && r.right <= static_cast<std::int32_t>(width_) && r.bottom <= static_cast<std::int32_t>(height_);
}

Result SurfaceMemory::lock(LockedRect& out, const Rect* rect)
{
    const Rect r = rect ? *rect : whole();
    if (locked_ || !contains(r) || blockBytes_ == 0)
        return Result::InvalidCall;
    const auto edge = static_cast<std::int32_t>(blockEdge_);
    // The returned pointer can only name the start of a block, so left and top must be multiples
    // of the edge.
    if (r.left % edge != 0 || r.top % edge != 0)
        return Result::InvalidCall;
    materialize();
    locked_ = true;
    out.pitch = static_cast<std::int32_t>(pitch_);
    // Counts in blocks, not pixels: with edge 4 and 16-byte blocks, left 8 and top 4 give one
    // pitch plus 32 bytes.
    out.bits = bytes_.data() + static_cast<std::size_t>(r.top / edge) * pitch_
        + static_cast<std::size_t>(r.left / edge) * blockBytes_;
    return Result::Ok;
}

Result SurfaceMemory::unlock()
{
    if (!locked_)
        return Result::InvalidCall;
    locked_ = false;
    return Result::Ok;
}

// Does no checks: the buffer must exist, the format must have whole pixels and the position must
// lie inside.
std::uint8_t* SurfaceMemory::pixel(std::uint32_t x, std::uint32_t y)
{
    return bytes_.data() + static_cast<std::size_t>(y) * pitch_ + static_cast<std::size_t>(x) * blockBytes_;
}

const std::uint8_t* SurfaceMemory::pixel(std::uint32_t x, std::uint32_t y) const
{
    return bytes_.data() + static_cast<std::size_t>(y) * pitch_ + static_cast<std::size_t>(x) * blockBytes_;
}

// Does nothing, and reports nothing, for block formats, pixels above 8 bytes or a rectangle that
// contains() rejects.
void SurfaceMemory::fillPixels(const Rect& rect, std::uint64_t value, std::uint64_t mask)
{
    if (blockEdge_ != 1 || blockBytes_ > 8 || !contains(rect))
        return;
    const Rect all = whole();
    // Shifting a 64-bit value by 64 is undefined, so 8-byte pixels get their mask separately.
    const std::uint64_t pixelBits = blockBytes_ == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * blockBytes_)) - 1;
    // A whole fill of a uniform surface merges into the one value without making memory:
    // 0xFFFFFF00 with value 5 and mask 0xFF becomes 0xFFFFFF05.
    if (uniform_ && rect.left == all.left && rect.top == all.top && rect.right == all.right && rect.bottom == all.bottom) {
        uniformValue_ = ((uniformValue_ & ~mask) | (value & mask)) & pixelBits;
        return;
    }
    materialize();
    if (blockBytes_ == 4 && (mask & pixelBits) == pixelBits) { // a plain colour clear: whole rows
        const auto v32 = static_cast<std::uint32_t>(value);
        for (auto y = static_cast<std::uint32_t>(rect.top); y < static_cast<std::uint32_t>(rect.bottom); ++y) {
            std::uint8_t* row = pixel(static_cast<std::uint32_t>(rect.left), y);
            for (std::int32_t x = rect.left; x < rect.right; ++x, row += 4)
                std::memcpy(row, &v32, 4);
        }
        return;
    }
    for (auto y = static_cast<std::uint32_t>(rect.top); y < static_cast<std::uint32_t>(rect.bottom); ++y) {
        for (auto x = static_cast<std::uint32_t>(rect.left); x < static_cast<std::uint32_t>(rect.right); ++x) {
            // Must start at zero, since the copy sets only the pixel's own bytes.
            std::uint64_t old = 0;
            std::uint8_t* p = pixel(x, y);
            std::memcpy(&old, p, blockBytes_);
            const std::uint64_t next = (old & ~mask) | (value & mask);
            std::memcpy(p, &next, blockBytes_);
        }
    }
}

// The caller must pass rectangles inside their surfaces and whole-pixel formats of equal pixel
// size; setAlpha also needs 4-byte pixels, as it writes byte 3.
void SurfaceMemory::stretchFrom(const SurfaceMemory& source, const Rect& sourceRect, const Rect& destRect, bool setAlpha)
{
    materialize();
    source.materialize();
    const std::int64_t sw = sourceRect.right - sourceRect.left;
    const std::int64_t sh = sourceRect.bottom - sourceRect.top;
    const std::int64_t dw = destRect.right - destRect.left;
    const std::int64_t dh = destRect.bottom - destRect.top;
    for (std::int64_t y = 0; y < dh; ++y) {
        // Integer division picks the nearest source row at or above: 2 rows stretched to 4 read
        // rows 0, 0, 1, 1. An empty destination never reaches the division.
        const auto sy = static_cast<std::uint32_t>(sourceRect.top + (y * sh) / dh);
        for (std::int64_t x = 0; x < dw; ++x) {
            const auto sx = static_cast<std::uint32_t>(sourceRect.left + (x * sw) / dw);
            std::uint8_t* d = pixel(static_cast<std::uint32_t>(destRect.left + x), static_cast<std::uint32_t>(destRect.top + y));
            std::memcpy(d, source.pixel(sx, sy), blockBytes_);
            if (setAlpha)
                d[3] = 0xFF;
        }
    }
}

bool encodeClearColor(Format format, Color color, std::uint64_t& value, std::uint64_t& mask)
{
    switch (format) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
        value = color;
        mask = 0xFFFFFFFFu;
        return true;
    case Format::A8:
        // Alpha is the top byte of the colour: 0x80FF0000 gives 0x80.
        value = color >> 24;
        mask = 0xFF;
        return true;
    default:
        return false;
    }
}

bool encodeClearDepth(Format format, std::uint32_t flags, float z, std::uint32_t stencil, std::uint64_t& value,
                      std::uint64_t& mask)
{
    const bool clearZ = (flags & clearflag::ZBuffer) != 0;
    const bool clearS = (flags & clearflag::Stencil) != 0;
    unsigned zBits = 0;
    unsigned sBits = 0;
    switch (format) {
    case Format::D16: case Format::D16Lockable: zBits = 16; break;
    case Format::D32: zBits = 32; break;
    case Format::D24X8: zBits = 24; sBits = 8; break; // low byte unused: cleared as if stencil
    case Format::D24S8: zBits = 24; sBits = 8; break;
    case Format::D24X4S4: zBits = 24; sBits = 8; break;
    case Format::D15S1: zBits = 15; sBits = 1; break;
    // Stores the raw float bits, without clamping. With no depth flag the mask is 0, so the fill
    // changes nothing although the result is true.
    case Format::D32FLockable: {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &z, sizeof bits);
        value = bits;
        mask = clearZ ? 0xFFFFFFFFu : 0;
        return true;
    }
    default:
        return false;
    }
    const std::uint64_t sMask = (std::uint64_t{1} << sBits) - 1;
    // Depth sits above the stencil bits. For D24S8 the masks are 0xFFFFFF00 and 0xFF, so z 1.0
    // with stencil 1 encodes as 0xFFFFFF01.
    const std::uint64_t zMask = ((std::uint64_t{1} << zBits) - 1) << sBits;
    value = (depthBits(z, zBits) << sBits) | (stencil & sMask);
    mask = (clearZ ? zMask : 0) | (clearS || format == Format::D24X8 ? sMask : 0);
    // The unused low byte follows depth alone, so a stencil-only clear must leave this format
    // untouched.
    if (format == Format::D24X8 && !clearZ)
        mask = 0;
    return true;
}

} // namespace qm::gfx
