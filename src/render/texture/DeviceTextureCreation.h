#pragma once

#include "platform/gfx/Formats.h"

#include <cstdint>
#include "platform/gfx/Ref.h"

#include <memory>

namespace qm {

namespace gfx {
class Texture;
}

class TextureRegistry;

// Creates a texture that the program fills itself, adapting the request to the device and
// retrying (free cached textures, change the pool, halve the size) up to 7 times. Width,
// height, levels, format and pool come back as used. Null when no texture could be made.
gfx::Ref<gfx::Texture> createDeviceTexture(TextureRegistry* registry, const char* name, uint32_t& width,
                                                  uint32_t& height, uint32_t& levels, uint32_t usage,
                                                  gfx::Format& format, gfx::Pool& pool);

// The Direct3D constant names used in messages.
const char* formatConstantName(gfx::Format format);
const char* poolConstantName(gfx::Pool pool);

} // namespace qm
