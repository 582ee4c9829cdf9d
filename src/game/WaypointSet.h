#pragma once

#include "game/WaypointDataInstance.h"
#include "resources/manager/ResourceRecord.h"
#include "resources/manager/ResourceUser.h"
#include "scene/parts/SceneWaypointsPart.h"

namespace qm {

class Scene;

// A scene's reference to its waypoint record: it initialises, pushes and pops the
// waypoints and finds them by name or by distance. A missing ".wp" leaves the scene
// without waypoints.
class WaypointSet final : public SceneWaypointsPart, public ResourceUser {
public:
    using Record = ResourceRecord<WaypointDataInstance>;

    // Logs when the record is already known to be missing; the set is made all the same.
    WaypointSet(Scene& scene, Record& record);

    bool initialize() override;
    bool push() override;
    bool pop() override;
    bool pushed() const override { return resourcePushed(); }
    void release() override;
    bool find(uint32_t kind, const char* name, bool report, Pose& pose, Vector3& extents) const override;
    const KzPose* findPose(uint32_t kind, const char* name, bool report) const override;
    const KzPose* findNearest(const char* prefix, const Vector3& position) const override;
    size_t waypointCount() const override;
    const KzPose* waypointAt(size_t index) const override;
    const char* resourceUserName() const override { return record_.name(); }

    Scene& scene() const { return scene_; }
    Record& record() const { return record_; }
    // The record's data, read now when it is not in memory; null when missing.
    WaypointDataInstance* data() const;

private:
    Scene& scene_;
    Record& record_;
};

} // namespace qm
