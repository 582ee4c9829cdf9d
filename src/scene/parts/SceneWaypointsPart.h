#pragma once

#include "core/math/Pose.h"

#include <cstddef>
#include <cstdint>

namespace qm {

class KzPose;

// The waypoint set of a scene over the waypoint data of its name; built by the game logic.
class SceneWaypointsPart {
public:
    // For findPose: a waypoint of any kind.
    static constexpr uint32_t kAnyKind = 0xffffffffu;

    virtual ~SceneWaypointsPart() = default;

    virtual bool initialize() = 0;
    virtual bool push() = 0;
    virtual bool pop() = 0;
    virtual bool pushed() const = 0;
    // The scene is released: the objects its waypoints placed are gone.
    virtual void release() {}
    // The pose (and the box extents of volume kinds) of the waypoint of that kind and name.
    virtual bool find(uint32_t kind, const char* name, bool report, Pose& pose, Vector3& extents) const = 0;
    // The waypoints in the set's order (ascending names), for the cameras; none without data.
    virtual size_t waypointCount() const { return 0; }
    virtual const KzPose* waypointAt(size_t) const { return nullptr; }
    virtual const KzPose* findPose(uint32_t, const char*, bool) const { return nullptr; }
    // The nearest point or model waypoint whose name begins with the prefix (none: any).
    virtual const KzPose* findNearest(const char*, const Vector3&) const { return nullptr; }
};

} // namespace qm
