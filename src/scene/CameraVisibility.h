#pragma once

#include "core/math/Vector3.h"
#include "core/math/Pose.h"
#include "scene/PortalPlanes.h"
#include "scene/PortalRoutes.h"

#include <cstdint>
#include <vector>

namespace qm {

class DataStream;
class ScenePvs;
class VisibilityViewpoint;
struct PvsPortal;

// The visibility of a scene's areas and portals as one camera sees them. Each frame the
// camera finds the areas it stands in, walks out through the open portals it can see,
// narrowing the view at each, and lets every registered object flag its elements.
// The walk follows each way into a portal side that no shorter way covers (PortalRoutes), so
// it sees what following every path would, at the cost of the ways that matter.
class CameraVisibility {
public:
    struct AreaRecord {
        bool visible = false;
        std::vector<int32_t> list; // kept empty by the walk
    };
    struct PortalRecord {
        bool visible = false;
        std::vector<int32_t> seenThrough; // portals this one was reached through this frame
    };

    CameraVisibility(const VisibilityViewpoint& camera, ScenePvs& pvs) : camera_(camera), pvs_(pvs) {}

    // Record arrays to the scene's counts (existing records kept).
    void resize();
    void resetLists();
    // Areas that contain the camera and the area flags; true when a walk is needed.
    bool updateAreas();
    void walkFromArea(int32_t area);
    // The frame's walk: resetLists, updateAreas and a walk from all current areas at once,
    // which sees what a walk from each in turn sees. True when it walked (not everything
    // visible).
    bool testPortals();
    void applyObjectVisibility();
    // Bytes written or read, or a negative result. A read whose portal or area indices fall
    // outside its own records fails; the scene checks the records against its block.
    int32_t write(DataStream& stream) const;
    int32_t read(DataStream& stream);
    void clear();
    void release();
    // The records index the scene's current areas and portals.
    bool matchesScene() const { return recordsMatchScene(); }

    bool allVisible() const { return allVisible_; }
    bool sized() const { return sized_; }
    bool areaVisible(int32_t area) const;
    bool portalVisible(int32_t portal) const;
    const std::vector<int32_t>& currentAreas() const { return currentAreas_; }
    const std::vector<AreaRecord>& areaRecords() const { return areaRecords_; }
    const std::vector<PortalRecord>& portalRecords() const { return portalRecords_; }
    // The ways into portal sides the frame's walk followed.
    size_t routesWalked() const { return routes_.size(); }

private:
    void startFrame();
    // Seeds the routes through the first portals out of an area.
    void enterFromArea(int32_t area);
    // Passes every route from `from` on, in the order they were queued.
    void walkRoutes(size_t from);
    void passRoute(int32_t route);
    // Whether the route's view lets `portal`, into `area`, through: no plane and no blocked
    // list of the portals it passed stops it. `revisits` tells whether it passed it already.
    bool letsThrough(int32_t route, int32_t portal, int32_t area, bool& revisits);
    bool inViewAndOpen(int32_t portal);
    bool cutByNearPlane(int32_t portal);
    size_t sideOf(int32_t portal, int32_t area) const;
    const std::vector<ClipPlane>& planesOf(int32_t portal);
    bool recordsMatchScene() const;

    const VisibilityViewpoint& camera_;
    ScenePvs& pvs_;
    bool allVisible_ = false;
    bool sized_ = false;
    std::vector<AreaRecord> areaRecords_;
    std::vector<PortalRecord> portalRecords_;
    std::vector<int32_t> currentAreas_;
    // The frame's walk: its routes, what each portal showed of its tests (-1 not yet
    // tested) and each portal's planes from the eye.
    PortalRoutes routes_;
    std::vector<int8_t> inViewAndOpen_;
    std::vector<int8_t> cutByNear_;
    std::vector<std::vector<ClipPlane>> planes_;
    std::vector<bool> planesMade_;
    Pose pose_;
    ClipPlane near_;
};

} // namespace qm
