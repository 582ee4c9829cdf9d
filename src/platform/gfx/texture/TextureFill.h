#pragma once

#include <functional>

#include "platform/gfx/CubeTexture.h"
#include "platform/gfx/Records.h"
#include "platform/gfx/Texture.h"

namespace qm::gfx {

// Per-texel generators: given the texel's centre (u, v in 0..1, or the cube direction) and the
// texel size, they answer the colour (x, y, z, w = red, green, blue, alpha).
using TextureFillFunction = std::function<ColorValue(const float coord[2], const float texelSize[2])>;
using CubeFillFunction = std::function<ColorValue(const Vector3& direction, const Vector3& texelSize)>;

// Fills every level of a texture of a plain 32-bit or 16-bit (or 8-bit luminance/alpha) format.
// NOTAVAILABLE for other formats; lock failures are passed on.
class TextureFill {
public:
    static Result fillTexture(Texture& texture, const TextureFillFunction& fill);
    static Result fillCubeTexture(CubeTexture& texture, const CubeFillFunction& fill);

private:
    static Vector3 cubeDirection(CubeFace face, float u, float v);
};

} // namespace qm::gfx
