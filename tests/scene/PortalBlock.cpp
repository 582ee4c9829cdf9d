/*
 * Appends areas and portals to the ScenePvs it was given. An index is a position in that object's
 * vectors, so areas must be added before the portals that name them, and removing one would shift
 * the indexes after it.
 */
#include "PortalBlock.h"

#include "scene/pvs/PvsArea.h"

#include <memory>
#include <string>

namespace qm::test {

namespace {

Pose at(const Vector3& centre)
{
    Pose pose;
    pose.translation = centre;
    return pose;
}

} // namespace

int32_t PortalBlock::addArea(const Vector3& centre, const Vector3& extents)
{
    auto area = std::make_unique<PvsArea>(&pvs_);
    area->name = "area" + std::to_string(pvs_.areas.size());
    auto box = std::make_unique<IntersectionOBBox>();
    box->setMatrixAndExtents(at(centre), extents);
    area->boxes.push_back(std::move(box));
    pvs_.areas.push_back(std::move(area));
    return int32_t(pvs_.areas.size() - 1);
}

int32_t PortalBlock::addPortalAt(int32_t a, int32_t b, const Pose& pose, const Vector3& extents)
{
    auto portal = std::make_unique<PvsPortal>(&pvs_);
    // Taken before the push, so it is the position the portal will have.
    const auto index = int32_t(pvs_.portals.size());
    portal->name = "portal" + std::to_string(index);
    portal->box.setMatrixAndExtents(pose, extents);
    portal->sides[0].area = a;
    portal->sides[1].area = b;
    if (a >= 0)
        pvs_.areas[size_t(a)]->portals.push_back(index);
    // A side of -1 has no list to join, and a portal with the same area on both sides is listed
    // there once.
    if (b >= 0 && b != a)
        pvs_.areas[size_t(b)]->portals.push_back(index);
    pvs_.portals.push_back(std::move(portal));
    return index;
}

int32_t PortalBlock::addPortal(int32_t a, int32_t b, const Vector3& centre, const Vector3& extents)
{
    return addPortalAt(a, b, at(centre), extents);
}

} // namespace qm::test
