#pragma once

#include <cstdint>

#include "platform/gfx/Device.h"
#include "platform/gfx/texture/FormatSupport.h"

namespace qm::gfx {

// Adjusts a texture request to what the device allows: sizes (D3DX-style defaults, powers of
// two and square textures where the caps ask for them, the maximum size), the mip level count
// (0 or Default: a full chain) and the format (the nearest supported substitute). Null pointers
// leave that value alone. NOTAVAILABLE when no substitute format is supported.
class TextureRequirements {
public:
    static Result check(Device& device, const FormatSupport& formats, std::uint32_t* width, std::uint32_t* height,
                        std::uint32_t* levels, std::uint32_t usage, Format* format, Pool pool);
    static Result checkCube(Device& device, const FormatSupport& formats, std::uint32_t* edge, std::uint32_t* levels,
                            std::uint32_t usage, Format* format, Pool pool);

private:
    static Result pickFormat(const FormatSupport& formats, std::uint32_t usage, ResourceType type, Format& format);
};

} // namespace qm::gfx
