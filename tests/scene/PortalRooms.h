#pragma once

#include "PortalViewpoint.h"
#include "scene/pvs/ScenePvs.h"

#include <cstdint>

namespace qm::test {

// A floor of square rooms in a grid, each joined to the next in both directions by a door
// placed anywhere along their wall, and walls with a window beside the door until there are
// `portalCount` portals. The camera stands in the corner room looking across the floor.
class PortalRooms {
public:
    // The largest square grid whose doors are no more than `portalCount`, with windows for
    // the rest.
    explicit PortalRooms(int32_t portalCount);

    ScenePvs pvs;
    PortalViewpoint camera;

private:
    int32_t room(int32_t row, int32_t column) const { return row * side_ + column; }
    // The opening in the wall after room (row, column), across x or across z.
    void addOpening(int32_t row, int32_t column, bool acrossX, float along, const Vector3& extents, float height);

    int32_t side_ = 1;
};

} // namespace qm::test
