#include "PortalCrowd.h"

#include "core/math/Pose.h"
#include "scene/pvs/PvsArea.h"

#include <memory>

namespace qm::test {

namespace {

Pose at(const Vector3& centre)
{
    Pose pose;
    pose.translation = centre;
    return pose;
}

} // namespace

ForwardViewpoint::ForwardViewpoint()
{
    pose_.rotation.row[0] = {0, 0, 1};
    pose_.rotation.row[1] = {0, 1, 0};
    pose_.rotation.row[2] = {-1, 0, 0};
    eye_.setMatrixAndSize(pose_, 0.2f);
    frustum_.setPerspective(90, 90, 0.1f, 1000);
    Pose view;
    invertRigidPose(pose_, view);
    frustum_.setView(view, pose_);
}

PortalCrowd::PortalCrowd(int32_t count)
{
    addArea({0, 0, 0}, {5, 5, 5});
    addArea({1, 0, 0}, {5, 5, 5});
    addArea({20, 0, 0}, {5, 5, 5});
    addArea({-20, 0, 0}, {5, 5, 5});
    // Each portal a thin door frame around the eye, its centre a little ahead of it.
    for (int32_t i = 0; i < count; ++i)
        addPortal(0, 1, {0.004f * float(i + 1), 0.02f * float(i % 3), -0.02f * float(i % 4)}, {0.1f, 2, 2});
    addPortal(1, 2, {15, 0, 0}, {0.1f, 2, 2});
    addPortal(1, 3, {-15, 0, 0}, {0.1f, 2, 2});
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

void PortalCrowd::addArea(const Vector3& centre, const Vector3& extents)
{
    auto area = std::make_unique<PvsArea>(&pvs);
    area->name = "area" + std::to_string(pvs.areas.size());
    auto box = std::make_unique<IntersectionOBBox>();
    box->setMatrixAndExtents(at(centre), extents);
    area->boxes.push_back(std::move(box));
    pvs.areas.push_back(std::move(area));
}

void PortalCrowd::addPortal(int32_t a, int32_t b, const Vector3& centre, const Vector3& extents)
{
    auto portal = std::make_unique<PvsPortal>(&pvs);
    const auto index = int32_t(pvs.portals.size());
    portal->name = "portal" + std::to_string(index);
    portal->box.setMatrixAndExtents(at(centre), extents);
    portal->sides[0].area = a;
    portal->sides[1].area = b;
    pvs.areas[size_t(a)]->portals.push_back(index);
    pvs.areas[size_t(b)]->portals.push_back(index);
    pvs.portals.push_back(std::move(portal));
}

} // namespace qm::test
