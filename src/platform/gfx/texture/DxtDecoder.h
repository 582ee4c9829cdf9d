#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/gfx/Formats.h"

namespace qm::gfx {

// Expands DXT1/2/3/4/5 block data into A8R8G8B8 pixels (bytes B, G, R, A; rows width*4 apart)
// with libsquish, for drivers without S3TC and for conversions. DXT2 and DXT4 keep their
// premultiplied colours.
class DxtDecoder {
public:
    // Empty when `format` is no DXT format or `blocks` is shorter than the image needs.
    static std::vector<std::uint8_t> decode(Format format, std::span<const std::uint8_t> blocks, std::uint32_t width,
                                            std::uint32_t height);
};

} // namespace qm::gfx
