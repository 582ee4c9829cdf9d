#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/gfx/Formats.h"

namespace qm::gfx {

// Expands DXT1/2/3/4/5 block data into A8R8G8B8 pixels (bytes B, G, R, A; rows width*4 apart),
// for drivers without S3TC. DXT2 and DXT4 keep their premultiplied colours.
class DxtDecoder {
public:
    // Empty when `format` is no DXT format or `blocks` is shorter than the image needs.
    static std::vector<std::uint8_t> decode(Format format, std::span<const std::uint8_t> blocks, std::uint32_t width,
                                            std::uint32_t height);

private:
    static void colorBlock(const std::uint8_t* block, bool fourColors, std::uint8_t out[16][4]);
    static void explicitAlpha(const std::uint8_t* block, std::uint8_t out[16][4]);
    static void interpolatedAlpha(const std::uint8_t* block, std::uint8_t out[16][4]);
};

} // namespace qm::gfx
