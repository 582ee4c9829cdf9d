#pragma once

#include <cstdint>
#include <span>

#include "platform/gfx/Formats.h"

namespace qm::gfx {

// Compresses RGBA pixels (bytes R, G, B, A; rows width*4 apart) into DXT1/2/3/4/5 blocks with
// libsquish. DXT2 and DXT4 store colours premultiplied by alpha.
class DxtEncoder {
public:
    static bool isDxt(Format format);
    // Writes block rows `pitch` bytes apart; false for formats other than DXT or a short source.
    static bool encode(Format format, std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                       std::uint8_t* blocks, std::int32_t pitch);
};

} // namespace qm::gfx
