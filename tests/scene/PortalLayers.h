#pragma once

#include "PortalDoor.h"
#include "PortalViewpoint.h"
#include "scene/pvs/ScenePvs.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qm::test {

// Areas in a row along x, the wall between each two holding `windows` wide windows that all
// frame the row's axis: every choice of one window in each wall is a way to the last area,
// none covering another. Every fourth window is a door. The camera stands in area 0 looking
// down the row.
class PortalLayers {
public:
    PortalLayers(int32_t walls, int32_t windows);

    // Step `frame` of the camera's path and of the doors: the camera drifts and turns a little
    // each frame but holds still every fourth, while the doors open and shut in a pattern
    // that moves every frame. The same frame always gives the same pose and doors.
    void setFrame(int32_t frame);
    // From the door models themselves; a portal without a door is open.
    bool doorOpen(int32_t portal) const;

    ScenePvs pvs;
    PortalViewpoint camera;
    std::vector<std::unique_ptr<PortalDoor>> doors;
    std::vector<int32_t> doorPortals; // the portal of each door
};

} // namespace qm::test
