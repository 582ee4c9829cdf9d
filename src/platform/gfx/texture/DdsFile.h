#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/gfx/texture/TextureTypes.h"

namespace qm::gfx {

// A DDS image in memory: a 2D texture or a complete cube map, with its mip chain.
struct DdsImage {
    ImageInfo info;
    std::uint32_t faces = 1;
    // Level bytes, face-major: levels[face * info.mipLevels + level]; views into the file data.
    std::vector<std::span<const std::uint8_t>> levels;
};

class DdsFile {
public:
    // False for anything but a well-formed 2D or cube DDS of a supported format whose every
    // level is present in `data`.
    static bool parse(std::span<const std::uint8_t> data, DdsImage& out);
    // A DDS file; `levels` face-major as in DdsImage. False for formats DDS cannot describe here.
    static bool write(const ImageInfo& info, std::uint32_t faces, const std::vector<std::vector<std::uint8_t>>& levels,
                      std::vector<std::uint8_t>& out);
};

} // namespace qm::gfx
