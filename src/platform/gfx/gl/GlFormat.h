#pragma once

#include <array>
#include <cstdint>

#include "platform/gfx/Formats.h"

namespace qm::gfx {

// How a surface format lives in OpenGL: the internal format, the upload format and type
// (0 for compressed formats), and the swizzle that gives luminance, alpha-only and X formats
// their meaning. Values are GL enumerants.
struct GlFormat {
    std::uint32_t internalFormat = 0;
    std::uint32_t format = 0;
    std::uint32_t type = 0;
    std::array<std::int32_t, 4> swizzle{};
    bool compressed = false;

    // False for formats this backend cannot hold.
    static bool lookup(Format format, GlFormat& out);
};

} // namespace qm::gfx
