#pragma once

#include "scene/PortalPlanes.h"

#include <cstdint>
#include <vector>

namespace qm {
class CameraVisibility;
class ScenePvs;
class VisibilityViewpoint;
} // namespace qm

namespace qm::test {

// The camera's portal walk in its literal form: every path of portals followed on its own,
// each with its visited list, its blocked lists and all the planes of the portals it passed.
// Its cost grows with the number of paths; the tests and the portal bench hold the engine's
// walk to its results.
class LiteralPortalWalk {
public:
    LiteralPortalWalk(const VisibilityViewpoint& camera, const ScenePvs& pvs) : camera_(camera), pvs_(pvs) {}

    // Flags the current areas, then walks from each in turn.
    void walk(const std::vector<int32_t>& currentAreas);

    std::vector<bool> areas;
    std::vector<bool> portals;
    // Each portal's seenThrough list, sorted.
    std::vector<std::vector<int32_t>> seenThrough;
    // The walk's steps, each a portal tried on one path, and the most portals one path passed.
    uint64_t steps = 0;
    size_t longestPath = 0;

private:
    struct Path {
        std::vector<int32_t> blockedAreas;
        std::vector<int32_t> blockedPortals;
        std::vector<int32_t> visited;
        std::vector<ClipPlane> planes;
    };

    void walkFromArea(int32_t area);
    void step(int32_t portal, int32_t area, const Path& path);

    const VisibilityViewpoint& camera_;
    const ScenePvs& pvs_;
};

// What an engine walk flagged, in the literal walk's form: each area's and each portal's
// visible flag, and each portal's seenThrough list, sorted.
std::vector<bool> visibleAreas(const CameraVisibility& walk);
std::vector<bool> visiblePortals(const CameraVisibility& walk);
std::vector<std::vector<int32_t>> sortedSeenThrough(const CameraVisibility& walk);
// The areas one of whose boxes holds the camera's point volume, in index order.
std::vector<int32_t> areasHolding(const VisibilityViewpoint& camera, const ScenePvs& pvs);

} // namespace qm::test
