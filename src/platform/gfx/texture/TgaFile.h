#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/gfx/texture/DdsFile.h"

namespace qm::gfx {

// Truevision TGA images of true colour, uncompressed (type 2) or run-length encoded (type 10),
// 24 or 32 bits per pixel, either row order. They read as one level of R8G8B8 or A8R8G8B8,
// top row first.
class TgaFile {
public:
    // False for anything else, or when the pixel data is short. `pixels` receives the decoded
    // level, which `out.levels[0]` views.
    static bool parse(std::span<const std::uint8_t> data, DdsImage& out, std::vector<std::uint8_t>& pixels);
};

} // namespace qm::gfx
