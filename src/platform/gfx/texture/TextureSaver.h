#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/texture/TextureTypes.h"

namespace qm::gfx {

// Writes a texture as an image file in memory: PNG (level 0, 8 bits per channel, RGBA when the
// format has alpha, else RGB) or DDS (every level). Render targets that cannot be locked are
// read back through a system-memory surface.
class TextureSaver {
public:
    static Result saveTextureToFileInMemory(Device& device, Texture& texture, ImageFileFormat fileFormat,
                                            std::vector<std::uint8_t>& out);

private:
    // The level's pixels, tightly packed.
    static Result readLevel(Device& device, Texture& texture, std::uint32_t level, std::vector<std::uint8_t>& out);
    static Result copyLocked(Surface& surface, std::vector<std::uint8_t>& out);
    static bool encodePng(const SurfaceDesc& desc, const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& out);
};

} // namespace qm::gfx
