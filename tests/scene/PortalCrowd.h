#pragma once

#include "PortalViewpoint.h"
#include "scene/CameraVisibility.h"
#include "scene/pvs/ScenePvs.h"

#include <cstdint>
#include <vector>

namespace qm::test {

// Areas 0 and 1 both hold the camera and are joined by `count` portals that all hold it
// too, so every ordering of them is a path. Beyond area 1, area 2 lies ahead through an
// open portal and area 3 behind the camera through another.
class PortalCrowd {
public:
    explicit PortalCrowd(int32_t count);

    // What the camera must see: areas 0, 1 and 2, every portal but the one behind.
    std::vector<bool> expectedAreas() const { return {true, true, true, false}; }
    std::vector<bool> expectedPortals() const;
    std::vector<bool> seenAreas() const;
    std::vector<bool> seenPortals() const;

    ScenePvs pvs;
    PortalViewpoint camera;
    CameraVisibility walk{camera, pvs};
};

} // namespace qm::test
