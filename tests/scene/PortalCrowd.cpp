/*
 * Sets up a portal walk through many overlapping portals, together with the answers it should
 * give. Portal indexes carry the meaning: 0 to count - 1 are the crowd, count leads ahead and
 * count + 1 behind. setFrame moves the camera and the doors but does not touch walk. The expected
 * lists come from the doors and the fixed layout, the seen lists from walk, and both are in index
 * order so that they can be compared directly.
 */
#include "PortalCrowd.h"

#include "PortalBlock.h"

#include <cmath>
#include <string>

namespace qm::test {

PortalCrowd::PortalCrowd(int32_t count) : count_(count)
{
    PortalBlock block(pvs);
    block.addArea({0, 0, 0}, {5, 5, 5});
    block.addArea({1, 0, 0}, {5, 5, 5});
    block.addArea({20, 0, 0}, {5, 5, 5});
    block.addArea({-20, 0, 0}, {5, 5, 5});
    // Each portal a thin door frame around the eye, its centre a little ahead of it.
    for (int32_t i = 0; i < count; ++i)
        block.addPortal(0, 1, {0.004f * float(i + 1), 0.02f * float(i % 3), -0.02f * float(i % 4)}, {0.1f, 2, 2});
    block.addPortal(1, 2, {15, 0, 0}, {0.1f, 2, 2});
    block.addPortal(1, 3, {-15, 0, 0}, {0.1f, 2, 2});
    for (int32_t p = 0; p <= count; ++p) {
        // Portals 2, 7, 12 and so on get doors, as does the one ahead.
        if (p % 5 != 2 && p != count)
            continue;
        doors.push_back(std::make_unique<PortalDoor>("door" + std::to_string(p)));
        pvs.portals[size_t(p)]->door.name = doors.back()->name();
        doorPortals_.push_back(p);
    }
    for (auto& door : doors)
        pvs.registerObject(*door);
}

void PortalCrowd::setFrame(int32_t frame)
{
    // Frames 0 to 5 give 0, 1, 2, 3, 3, 4: the camera stands still on frame 4 while the doors go
    // on changing.
    const float s = float(frame - frame / 4);
    const float yaw = 0.2f * std::sin(s * 0.31f), pitch = 0.1f * std::sin(s * 0.19f);
    camera.place(lookingAlong({0, 0.03f * std::sin(s * 0.7f), 0.03f * std::cos(s * 0.5f)},
                              {std::cos(yaw) * std::cos(pitch), std::sin(pitch), std::sin(yaw) * std::cos(pitch)}));
    for (size_t d = 0; d < doors.size(); ++d)
        doors[d]->open = (d + size_t(frame)) % 3 != 0;
}

bool PortalCrowd::open(int32_t portal) const
{
    for (size_t d = 0; d < doors.size(); ++d)
        if (doorPortals_[d] == portal)
            return doors[d]->open;
    return true;
}

std::vector<bool> PortalCrowd::expectedAreas() const
{
    return {true, true, open(count_), false};
}

std::vector<bool> PortalCrowd::expectedPortals() const
{
    std::vector<bool> seen;
    for (int32_t p = 0; p <= count_; ++p)
        seen.push_back(open(p));
    // The portal behind has no door; it is unseen because the camera faces away from it.
    seen.push_back(false);
    return seen;
}

std::vector<int32_t> PortalCrowd::expectedSeenThroughAhead() const
{
    std::vector<int32_t> seen;
    for (int32_t p = 0; p < count_; ++p)
        if (open(p))
            seen.push_back(p);
    return seen;
}

std::vector<bool> PortalCrowd::seenAreas() const
{
    std::vector<bool> seen;
    for (size_t i = 0; i < pvs.areas.size(); ++i)
        seen.push_back(walk.areaVisible(int32_t(i)));
    return seen;
}

std::vector<bool> PortalCrowd::seenPortals() const
{
    std::vector<bool> seen;
    for (size_t i = 0; i < pvs.portals.size(); ++i)
        seen.push_back(walk.portalVisible(int32_t(i)));
    return seen;
}

} // namespace qm::test
