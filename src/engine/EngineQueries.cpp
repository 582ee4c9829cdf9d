// Scene queries of the controllers and the trail about the current scene.
#include "engine/EngineCore.h"

#include "core/log/Log.h"
#include "core/volume/IntersectionOBBox.h"
#include "physics/PhysicsScene.h"
#include "scene/Scene.h"
#include "scene/waypoint/KzPose.h"

namespace qm {

namespace {

// Collision groups 0, 2, 3, 4 and 7.
constexpr uint32_t kOccupyingGroups = 157;

} // namespace

// The pose is copied into out only on a match; with no scene or no match, out keeps what the
// caller put there. Only the missing scene is logged here, since finding nothing is a normal
// answer.
bool EngineCore::findNearestWaypoint(const char* prefix, const Vector3& position, Pose& out) const
{
    const Scene* scene = currentScene();
    if (!scene)
        return Log::error("Can't search nearest waypoints: Create scene first");
    const KzPose* nearest = scene->findNearestWaypoint(prefix, position);
    if (!nearest)
        return false;
    out = nearest->pose;
    return true;
}

// A missing scene is logged even when report is false, because that flag only travels on to the
// scene's own search.
const KzPose* EngineCore::findWaypointOfKind(uint32_t kind, const char* name, bool report) const
{
    const Scene* scene = currentScene();
    if (!scene) {
        Log::error("Can't search waypoints: Create scene first");
        return nullptr;
    }
    return scene->findWaypointOfKind(kind, name, report);
}

const KzPose* EngineCore::findWaypoint(const char* name, bool report) const
{
    const Scene* scene = currentScene();
    if (!scene) {
        Log::error("Can't search waypoints: Create scene first");
        return nullptr;
    }
    return scene->findWaypoint(name, report);
}

bool EngineCore::intersectScene(const IntersectionOBBox& box) const
{
    const Scene* scene = currentScene();
    if (!scene)
        return Log::error("Can't intersect in scene: Create scene first");
    // A scene without physics has nothing to hit, so the answer is a quiet false.
    PhysicsScene* physics = scene->physicsScene();
    if (!physics)
        return false;
    // The physics box takes x and z as half extents and y whole.
    const Vector3 half = box.box().halfExtents;
    // Half extents of (1, 2, 3) go in as (1, 4, 3). The mask 157 is 1 + 4 + 8 + 16 + 128, one bit
    // for each group named at the constant.
    return physics->overlapBox(box.box().pose(), {half.x, half.y * 2.0f, half.z}, kOccupyingGroups);
}

} // namespace qm
