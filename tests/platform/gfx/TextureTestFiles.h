#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/texture/DdsFile.h"

namespace qm::gfx::test {

// Level bytes for a DDS file: level i of face f filled with the byte (seed + 16 f + i) pattern.
std::vector<std::vector<std::uint8_t>> patternLevels(Format format, std::uint32_t width, std::uint32_t height,
                                                     std::uint32_t levels, std::uint32_t faces, std::uint8_t seed = 1);
// A DDS file whose every texel of every level is the 32-bit A8R8G8B8 value `argb`
// (per face: argb + face).
std::vector<std::uint8_t> solidArgbDds(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t argb,
                                       std::uint32_t faces = 1);
std::vector<std::uint8_t> ddsFile(const ImageInfo& info, std::uint32_t faces,
                                  const std::vector<std::vector<std::uint8_t>>& levels);

// A true-colour TGA of 24 or 32 bits from 0xAARRGGBB pixels given top row first, stored in
// either row order, raw (type 2) or run-length encoded (type 10, one raw packet per row).
std::vector<std::uint8_t> tgaFile(std::uint32_t width, std::uint32_t height, std::uint32_t bits,
                                  const std::vector<std::uint32_t>& pixels, bool topDown, bool runLength);

} // namespace qm::gfx::test
