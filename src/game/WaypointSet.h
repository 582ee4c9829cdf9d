#pragma once

#include "scene/parts/SceneWaypointsPart.h"

namespace qm {

class Scene;

// The waypoints of a scene over the waypoint data of its name. Seam until waypoint data
// are built: pushes and pops, and finds nothing.
class WaypointSet final : public SceneWaypointsPart {
public:
    explicit WaypointSet(Scene& scene) : scene_(scene) {}

    bool initialize() override { return true; }
    bool push() override;
    bool pop() override;
    bool pushed() const override { return pushed_; }
    bool find(uint32_t kind, const char* name, bool report, Pose& pose, Vector3& extents) const override;

    Scene& scene() const { return scene_; }

private:
    Scene& scene_;
    bool pushed_ = false;
};

} // namespace qm
