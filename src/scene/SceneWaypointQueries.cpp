// Waypoints by name, kind and distance; the aim objects answer to their names first.
#include "scene/Scene.h"

#include "scene/parts/SceneWaypointsPart.h"
#include "scene/waypoint/KzPose.h"

namespace qm {

namespace {

// Either aim object may be null. When both carry the name, the point wins over the direction.
const KzPose* namedAim(const KzPose* point, const KzPose* direction, const char* name)
{
    if (!name)
        return nullptr;
    if (point && point->name == name)
        return point;
    return direction && direction->name == name ? direction : nullptr;
}

} // namespace

// Tries the aim objects, then points, then models. Only the last lookup gets `report`, so a name
// that exists as a model causes no report from the point lookup.
const KzPose* Scene::findWaypoint(const char* name, bool report) const
{
    if (const KzPose* aim = namedAim(aimPoint_.get(), aimDirection_.get(), name))
        return aim;
    if (!waypoints_ || !name)
        return nullptr;
    if (const KzPose* point = waypoints_->findPose(KzPose::TYPE_POINT, name, false))
        return point;
    return waypoints_->findPose(KzPose::TYPE_MODEL, name, report);
}

const KzPose* Scene::findWaypointOfKind(uint32_t kind, const char* name, bool report) const
{
    // Aim objects stand in for points only; for other kinds their names are not looked at.
    if (kind == KzPose::TYPE_POINT)
        if (const KzPose* aim = namedAim(aimPoint_.get(), aimDirection_.get(), name))
            return aim;
    return waypoints_ && name ? waypoints_->findPose(kind, name, report) : nullptr;
}

// The pose and extents are written only when a waypoint is found, so on false the caller's values
// stay.
bool Scene::findWaypointOfKind(uint32_t kind, const char* name, Pose& pose, Vector3& extents) const
{
    const KzPose* found = findWaypointOfKind(kind, name, false);
    if (!found)
        return false;
    pose = found->pose;
    found->getSize(extents);
    return true;
}

bool Scene::findWaypoint(const char* name, Vector3& position)
{
    Pose pose;
    Vector3 extents;
    // Kinds are tried in ascending order and the first that knows the name wins. The position
    // stays untouched when none does.
    for (uint32_t kind = 0; kind < KzPose::TYPE_COUNT; ++kind)
        if (findWaypointOfKind(kind, name, pose, extents)) {
            position = pose.translation;
            return true;
        }
    return false;
}

const KzPose* Scene::findNearestWaypoint(const char* prefix, const Vector3& position) const
{
    // An aim object must match the whole text, not just begin with it, and is then returned
    // whatever its distance.
    if (const KzPose* aim = namedAim(aimPoint_.get(), aimDirection_.get(), prefix))
        return aim;
    return waypoints_ ? waypoints_->findNearest(prefix, position) : nullptr;
}

} // namespace qm
