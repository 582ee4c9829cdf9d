/*
 * Fills a single texel with 0.5 in all four channels, whatever the coordinate, so the map is
 * uniform.
 */
#include "render/proc/ProcClearCompressedNormalMap.h"

#include "render/proc/TexelMath.h"

namespace qm {

ProcClearCompressedNormalMap::ProcClearCompressedNormalMap(int32_t details) : Proc2DTexMap("procclearcompressednormalmap", details, 1, 1, gfx::Format::A8R8G8B8) {}

TexelValue ProcClearCompressedNormalMap::texelValue(const float* , const float* ) const
{
    return {0.5f, 0.5f, 0.5f, 0.5f};
}

} // namespace qm
