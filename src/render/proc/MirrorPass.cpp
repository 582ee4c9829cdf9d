/*
 * Decides whether the mirror pass runs, from the current video settings and the registered
 * procmirror texture. While ProcMirror is drawing its view it counts as busy, so the answer is
 * false.
 */
#include "render/proc/MirrorPass.h"

#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "render/proc/ProcMirror.h"
#include "render/texture/TextureRegistry.h"

namespace qm {

bool isMirrorActive(RenderCore& core)
{
    const VideoSettings& video = core.device().current();
    if (video.details <= 0 || video.waterReflection != 1)
        return false;
    const auto* mirror = dynamic_cast<ProcMirror*>(core.textures().find("procmirror"));
    return mirror && mirror->requested() && !mirror->busy();
}

} // namespace qm
