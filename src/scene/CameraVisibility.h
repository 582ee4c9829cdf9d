#pragma once

#include "core/math/Vector3.h"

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
// The walk passes each portal at most once a frame in each direction: the paths that reach
// it in the same number of steps share one view, clipped by the portals they all passed
// and blocked by what blocks them all, so a frame costs time linear in the portals.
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
    struct ClipPlane {
        Vector3 normal;
        Vector3 point;
        bool inFront(const Vector3& p) const { return dot(p - point, normal) > 0.0f; }
    };

    CameraVisibility(const VisibilityViewpoint& camera, ScenePvs& pvs) : camera_(camera), pvs_(pvs) {}

    // Record arrays to the scene's counts (existing records kept).
    void resize();
    void resetLists();
    // Areas that contain the camera and the area flags; true when a walk is needed.
    bool updateAreas();
    void walkFromArea(int32_t area);
    // The frame's walk: resetLists, updateAreas and a walk from each current area. True
    // when it walked (not everything visible).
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

private:
    // What the paths into an area carry: the portals whose planes clip the view and the
    // lists that block it, each sorted.
    struct View {
        std::vector<int32_t> through;
        std::vector<int32_t> blockedAreas;
        std::vector<int32_t> blockedPortals;
    };
    struct Step {
        int32_t portal;
        int32_t area;
        View view;
    };
    enum class Pass : uint8_t { None, Queued, Done };

    void startFrame();
    void walkLevels(std::vector<Step> level);
    void walkStep(const Step& step, std::vector<Step>& next);
    bool cutsOff(const std::vector<int32_t>& through, const PvsPortal& portal);
    void queue(std::vector<Step>& next, Step step);
    size_t passIndex(int32_t portal, int32_t area) const;
    const std::vector<ClipPlane>& planesOf(int32_t portal);
    std::vector<ClipPlane> portalPlanes(const PvsPortal& portal, const Vector3& eye) const;
    bool recordsMatchScene() const;

    const VisibilityViewpoint& camera_;
    ScenePvs& pvs_;
    bool allVisible_ = false;
    bool sized_ = false;
    std::vector<AreaRecord> areaRecords_;
    std::vector<PortalRecord> portalRecords_;
    std::vector<int32_t> currentAreas_;
    // The frame's walk: each portal direction's pass (index 2 x portal + side entered), the
    // place of a queued one in the next level, and each portal's planes from the eye.
    std::vector<Pass> passes_;
    std::vector<size_t> queuedAt_;
    std::vector<std::vector<ClipPlane>> planes_;
    std::vector<bool> planesMade_;
    Vector3 eye_;
    ClipPlane near_;
};

} // namespace qm
