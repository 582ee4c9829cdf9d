// The scene's light-set calls and its light mode.
#include "scene/Scene.h"

#include "core/log/Log.h"
#include "scene/sky/Sky.h"

namespace qm {

int32_t Scene::lightMode() const
{
    // Without a sky the mode reads as 1, and setLightMode refuses to change it.
    return sky_ ? int32_t(sky_->timeOfDay) : 1;
}

bool Scene::setLightMode(int32_t mode)
{
    // Modes 0 to 3 are accepted; -1 or 4 returns false before anything is touched.
    if (!sky_ || mode < 0 || mode > 3)
        return false;
    sky_->timeOfDay = uint32_t(mode);
    // The new mode has to be stored first, because lightMode() reads it back from the sky. The
    // area volumes are refreshed before the change is announced.
    lightSets_.refreshAreaVolumes();
    return lightingChanged();
}

bool Scene::setDefaultLightSet(const char* name, int32_t mode)
{
    if (lightSets_.setDefault(name, mode))
        return true;
    return Log::error("Can't set default scene lightset to [%s]: LightSet not found", name);
}

bool Scene::setAreaLightSet(int32_t mode, const char* waypoint, const char* name)
{
    Pose pose;
    Vector3 extents;
    findWaypointOfKind(1, waypoint, pose, extents);
    if (lightSets_.setArea(mode, name, waypoint, pose, extents))
        return true;
    return Log::error("Can't set area scene lightset to [%s]: LightSet not found", name);
}

bool Scene::setCameraLightSet(int32_t mode, const char* name, const char* camera)
{
    if (lightSets_.setCamera(mode, name, camera))
        return true;
    return Log::error("Can't set camera [%s] scene lightset to [%s]: LightSet not found", camera, name);
}

LightSet* Scene::applyLightSetToObject(const Intersection& volume, int32_t mode) const
{
    // Only picks the set for this volume and mode and returns it. No object is passed in, so
    // applying the set is left to the caller.
    return lightSets_.choose(volume, mode);
}

} // namespace qm
