#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/Records.h"
#include "platform/gfx/Result.h"

namespace qm::gfx {

// The pixels of one surface as plain memory, rows `pitch` bytes apart (block rows for DXT).
// A surface of whole pixels that holds one value everywhere (new, or cleared whole) keeps
// only that value: its memory is made at the first look at its bytes, so a device's large
// back buffer and depth buffer cost nothing until something is drawn or read.
class SurfaceMemory {
public:
    SurfaceMemory(Format format, std::uint32_t width, std::uint32_t height);

    static std::uint64_t byteSize(Format format, std::uint32_t width, std::uint32_t height);

    Format format() const { return format_; }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    std::uint32_t pitch() const { return pitch_; }
    std::vector<std::uint8_t>& bytes() { materialize(); return bytes_; }
    const std::vector<std::uint8_t>& bytes() const { materialize(); return bytes_; }
    // True, with the value, while every pixel holds one value and no memory is made.
    bool uniform(std::uint64_t& value) const;
    // Passes every pixel's value through `map` (whole 32-bit pixels only).
    template <class Map>
    void mapPixels32(Map&& map);
    bool locked() const { return locked_; }

    // INVALIDCALL when already locked or the rectangle leaves the surface or splits DXT blocks.
    Result lock(LockedRect& out, const Rect* rect);
    Result unlock();

    // Writes `value` (its low `mask` bits) into every pixel of the rectangle.
    void fillPixels(const Rect& rect, std::uint64_t value, std::uint64_t mask);
    // Nearest-pixel copy from a rectangle of `source` into a rectangle of this surface.
    void stretchFrom(const SurfaceMemory& source, const Rect& sourceRect, const Rect& destRect, bool setAlpha);
    Rect whole() const;
    bool contains(const Rect& r) const;

private:
    void materialize() const;
    std::uint8_t* pixel(std::uint32_t x, std::uint32_t y);
    const std::uint8_t* pixel(std::uint32_t x, std::uint32_t y) const;

    Format format_;
    std::uint32_t width_;
    std::uint32_t height_;
    std::uint32_t blockBytes_;
    std::uint32_t blockEdge_;
    std::uint32_t pitch_;
    std::size_t size_ = 0;
    mutable std::vector<std::uint8_t> bytes_;
    mutable bool uniform_ = false; // bytes_ empty, every pixel holds uniformValue_
    std::uint64_t uniformValue_ = 0;
    bool locked_ = false;
};

template <class Map>
void SurfaceMemory::mapPixels32(Map&& map)
{
    if (blockBytes_ != 4 || blockEdge_ != 1)
        return;
    if (uniform_) {
        uniformValue_ = map(static_cast<std::uint32_t>(uniformValue_));
        return;
    }
    for (std::size_t i = 0; i + 3 < bytes_.size(); i += 4) {
        std::uint32_t v;
        __builtin_memcpy(&v, bytes_.data() + i, 4);
        v = map(v);
        __builtin_memcpy(bytes_.data() + i, &v, 4);
    }
}

// The pixel value a clear writes into a colour surface, and its mask; false for formats the
// recording backend leaves untouched.
bool encodeClearColor(Format format, Color color, std::uint64_t& value, std::uint64_t& mask);
// The same for depth and stencil, for the parts that `flags` (clearflag::) name.
bool encodeClearDepth(Format format, std::uint32_t flags, float z, std::uint32_t stencil, std::uint64_t& value,
                      std::uint64_t& mask);

} // namespace qm::gfx
