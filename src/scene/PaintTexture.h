#pragma once

#include <cstdint>

namespace qm {

class TextureHandle;

// Binds a texture the sky or the rain draws with to a sampler stage, allocating the handle and
// creating its device texture first when needed: they are first drawn after the scene's
// allocation sweep.
void bindPaintTexture(TextureHandle& texture, int32_t stage);

} // namespace qm
