#pragma once

#include "PortalDoor.h"
#include "PortalViewpoint.h"
#include "scene/CameraVisibility.h"
#include "scene/pvs/ScenePvs.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qm::test {

// Areas 0 and 1 both hold the camera and are joined by `count` portals that all hold it
// too, so every ordering of them is a path. Beyond area 1, area 2 lies ahead through a
// portal and area 3 behind the camera through another. The portal ahead and every fifth
// portal of the crowd are doors, open until shut.
class PortalCrowd {
public:
    explicit PortalCrowd(int32_t count);

    // Step `frame` of the camera's path and of the doors: the camera turns a little each
    // frame but holds still every fourth, and the doors shut in a pattern that moves every
    // frame.
    void setFrame(int32_t frame);

    // What the camera must see: areas 0 and 1, area 2 while the door ahead is open; every
    // open portal but the one behind; the portal ahead seen through every open crowd portal.
    std::vector<bool> expectedAreas() const;
    std::vector<bool> expectedPortals() const;
    std::vector<int32_t> expectedSeenThroughAhead() const;
    std::vector<bool> seenAreas() const;
    std::vector<bool> seenPortals() const;
    int32_t ahead() const { return count_; }

    ScenePvs pvs;
    PortalViewpoint camera;
    CameraVisibility walk{camera, pvs};
    std::vector<std::unique_ptr<PortalDoor>> doors;

private:
    bool open(int32_t portal) const;

    int32_t count_;
    std::vector<int32_t> doorPortals_;
};

} // namespace qm::test
