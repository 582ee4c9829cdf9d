/*
 * Fills a one-texel map with (0.5, 0.5, 1, 1), which decodes by 2v - 1 to the normal (0, 0, 1).
 */
#include "render/proc/ProcClearNormalMap.h"

#include "render/proc/TexelMath.h"

namespace qm {

ProcClearNormalMap::ProcClearNormalMap(int32_t details) : Proc2DTexMap("procclearnormalmap", details, 1, 1, gfx::Format::A8R8G8B8) {}

TexelValue ProcClearNormalMap::texelValue(const float* , const float* ) const
{
    return {0.5f, 0.5f, 1.0f, 1.0f};
}

} // namespace qm
