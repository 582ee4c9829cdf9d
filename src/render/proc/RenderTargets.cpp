/*
 * Creates the textures that are drawn into at run time and gives them to the registry. They share
 * one context, which ProcRenderTarget and ProcShadow keep by reference, so it must outlive the
 * handlers in the registry.
 */
#include "render/proc/RenderTargets.h"

#include "render/proc/ProcDeph.h"
#include "render/proc/ProcFullScreenShot.h"
#include "render/proc/ProcHDR.h"
#include "render/proc/ProcMirror.h"
#include "render/proc/ProcRainMap.h"
#include "render/proc/ProcSaveScreenShot.h"
#include "render/proc/ProcScreenShot.h"
#include "render/proc/ProcShadow.h"
#include "render/texture/TextureRegistry.h"

#include <memory>

namespace qm {

void registerRenderTargets(TextureRegistry& registry, RenderTargetContext& context)
{
    // Must already be set in the environment, because the pool each ProcTexMap starts with is
    // chosen from it.
    const int32_t details = registry.environment().details;
    registry.insert(std::make_unique<ProcScreenShot>(context, details));
    registry.insert(std::make_unique<ProcFullScreenShot>(context, details));
    // One handler per name, each with its own image and texture, so showing one save slot does not
    // disturb another.
    for (const char* name : {"procsavescreenshot", "procsavescreenshot0", "procsavescreenshot1", "procsavescreenshot2",
                             "procsavescreenshot3"})
        registry.insert(std::make_unique<ProcSaveScreenShot>(name, context, details));
    registry.insert(std::make_unique<ProcDeph>(context, details));
    // The same class serves both name families; only the name passed in differs.
    for (const char* name : {"prochdr1", "prochdr2", "prochdr3", "procshadowblur1", "procshadowblur2"})
        registry.insert(std::make_unique<ProcHDR>(name, context, details));
    registry.insert(std::make_unique<ProcMirror>(context, details));
    registry.insert(std::make_unique<ProcShadow>(context, details));
    registry.insert(std::make_unique<ProcRainMap>(context, details));
}

} // namespace qm
