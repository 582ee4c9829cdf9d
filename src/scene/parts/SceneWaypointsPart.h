#pragma once

#include "core/math/Pose.h"

#include <cstddef>
#include <cstdint>

namespace qm {

class KzPose;

// The waypoint set of a scene over the waypoint data of its name; built by the game logic.
class SceneWaypointsPart {
public:
    virtual ~SceneWaypointsPart() = default;

    virtual bool initialize() = 0;
    virtual bool push() = 0;
    virtual bool pop() = 0;
    virtual bool pushed() const = 0;
    // The pose (and the box extents of volume kinds) of the waypoint of that kind and name.
    virtual bool find(uint32_t kind, const char* name, bool report, Pose& pose, Vector3& extents) const = 0;
    // The pose of the nearest point or model waypoint whose name begins with the prefix (any
    // name when null); false when none.
    virtual bool findNearest(const char*, const Vector3&, Pose&) const { return false; }
    // The waypoints in the set's order (ascending names) and one of any kind by name, for
    // the cameras; none without data.
    virtual size_t waypointCount() const { return 0; }
    virtual const KzPose* waypointAt(size_t) const { return nullptr; }
    virtual const KzPose* findPose(const char*) const { return nullptr; }
};

} // namespace qm
