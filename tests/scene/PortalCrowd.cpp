#include "PortalCrowd.h"

#include "PortalBlock.h"

namespace qm::test {

PortalCrowd::PortalCrowd(int32_t count)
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
}

std::vector<bool> PortalCrowd::expectedPortals() const
{
    std::vector<bool> seen(pvs.portals.size(), true);
    seen.back() = false;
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
