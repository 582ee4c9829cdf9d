/*
 * Captures on the first allocation; while a texture exists, allocate succeeds without capturing
 * again.
 */
#include "render/proc/ProcFullScreenShot.h"

namespace qm {

ProcFullScreenShot::ProcFullScreenShot(RenderTargetContext& context, int32_t details)
    : ProcScreenShot(context, details, "procfullscreenshot")
{
}

bool ProcFullScreenShot::allocate()
{
    return texture() ? true : capture();
}

} // namespace qm
