/*
 * Supplies the fallback context as one shared static instance, plus the default field of view.
 */
#include "camera/CameraContext.h"

#include "camera/SceneCamera.h"

namespace qm {

CameraContext& CameraContext::neutral()
{
    static CameraContext context;
    return context;
}

float CameraContext::configuredFieldOfView(bool) const
{
    return SceneCamera::kDefaultFieldOfView;
}

} // namespace qm
