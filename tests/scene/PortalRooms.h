#pragma once

#include "PortalDoor.h"
#include "PortalViewpoint.h"
#include "scene/pvs/ScenePvs.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qm::test {

// A floor of square rooms in a grid, each joined to the next in both directions by a door
// placed anywhere along their wall, and walls with a window beside the door until there are
// `portalCount` portals. Every sixth opening is a door, open until shut. The camera stands in
// the corner room looking across the floor.
class PortalRooms {
public:
    // The largest square grid whose doors are no more than `portalCount`, with windows for
    // the rest.
    explicit PortalRooms(int32_t portalCount);

    // Step `frame` of the camera's path and of the doors: the camera walks about the corner
    // room and turns, holding still every fourth frame, and the doors shut in a pattern that
    // moves every frame.
    void setFrame(int32_t frame);

    ScenePvs pvs;
    PortalViewpoint camera;
    std::vector<std::unique_ptr<PortalDoor>> doors;

private:
    int32_t room(int32_t row, int32_t column) const { return row * side_ + column; }
    // The opening in the wall after room (row, column), across x or across z.
    void addOpening(int32_t row, int32_t column, bool acrossX, float along, const Vector3& extents, float height);

    int32_t side_ = 1;
};

} // namespace qm::test
