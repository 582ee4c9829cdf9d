// Ray casts and overlap tests against a physics scene.
#include "physics/PhysicsPose.h"
#include "physics/PhysicsScene.h"
#include "platform/physics/Scene.h"

namespace qm {

float PhysicsScene::raycastClosest(const Vector3& origin, const Vector3& direction, Vector3& normal,
                                   float maxDistance, uint32_t groups)
{
    // Without an SDK scene the query counts as a miss.
    if (!nxScene_)
        return maxDistance;
    phys::RaycastHit hit;
    const phys::Ray ray{toPhys(origin), toPhys(direction)};
    if (!nxScene_->raycastClosestShape(ray, phys::ShapesType::All, hit, groups, maxDistance))
        return maxDistance;
    normal = fromPhys(hit.worldNormal);
    return hit.distance;
}

const PhysicsSurface* PhysicsScene::surfaceBelow(const Vector3& point, float maxDistance, uint32_t groups)
{
    if (!nxScene_)
        return nullptr;
    phys::RaycastHit hit;
    // The ray starts 0.5 above the point, so a point sunk slightly into the floor still finds it.
    // The hit distance counts from that start: a maxDistance of 0.6 reaches only 0.1 below the
    // point.
    const phys::Ray ray{{point.x, point.y + 0.5f, point.z}, {0.0f, -1.0f, 0.0f}};
    if (!nxScene_->raycastClosestShape(ray, phys::ShapesType::Static, hit, groups) || hit.distance > maxDistance)
        return nullptr;
    for (const PhysicsSurface& surface : surfaces_) {
        // The hit gives only a material index; one that no listed surface carries yields null,
        // just like a miss.
        if (surface.materialIndex == hit.materialIndex)
            return &surface;
    }
    return nullptr;
}

bool PhysicsScene::overlapBox(const Pose& box, const Vector3& size, uint32_t groups)
{
    if (!nxScene_)
        return false;
    phys::OrientedBox volume;
    volume.center = toPhys(box.translation);
    // Only y is halved: a size of (1, 2, 1) gives extents of (1, 1, 1).
    volume.extents = {size.x, size.y * 0.5f, size.z};
    volume.rotation = toPhys(box);
    return nxScene_->overlapOrientedBox(volume, phys::ShapesType::All, groups);
}

} // namespace qm
