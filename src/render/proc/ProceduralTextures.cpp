/*
 * Creates the generated maps and hands them to the registry, which owns them from then on. Each
 * gets its texture later, when it is allocated.
 */
#include "render/proc/ProceduralTextures.h"

#include "render/proc/ProcClearCompressedNormalMap.h"
#include "render/proc/ProcClearNormalMap.h"
#include "render/proc/ProcFalloffMap.h"
#include "render/proc/ProcGhostMap.h"
#include "render/proc/ProcNormalizerTexMap.h"
#include "render/proc/ProcSpecularNHxKMap.h"
#include "render/proc/ProcSpotIntensityMap.h"
#include "render/proc/ProcWhiteMap.h"
#include "render/texture/TextureRegistry.h"

#include <memory>

namespace qm {

void registerProceduralTextures(TextureRegistry& registry)
{
    // Read once for all the maps, so the registry's environment must hold its detail before this
    // call: the ProcTexMap constructor chooses the pool from it, and a later change does not move
    // a map.
    const int32_t details = registry.environment().details;
    registry.insert(std::make_unique<ProcNormalizerTexMap>(details));
    registry.insert(std::make_unique<ProcFalloffMap>(details));
    registry.insert(std::make_unique<ProcSpotIntensityMap>(details));
    registry.insert(std::make_unique<ProcSpecularNHxKMap>(details));
    registry.insert(std::make_unique<ProcGhostMap>(details));
    registry.insert(std::make_unique<ProcWhiteMap>(details));
    registry.insert(std::make_unique<ProcClearNormalMap>(details));
    registry.insert(std::make_unique<ProcClearCompressedNormalMap>(details));
}

} // namespace qm
