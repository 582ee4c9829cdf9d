#include "core/volume/BoundingFrame.h"

namespace qm {

void BoundingFrame::set(const Pose& source, float size)
{
    pose = source;
    radius = longestAxis(source.rotation) * size;
    for (Vector3& axis : pose.rotation.row) {
        axis = normalize(axis);
    }
    rebuild();
}

void BoundingFrame::setAt(const Vector3& position, float newRadius)
{
    pose = Pose{};
    pose.translation = position;
    radius = newRadius;
    rebuild();
}

void BoundingFrame::rebuild()
{
    radiusSquared = radius * radius;
    invertRigidPose(pose, inversePose);
}

} // namespace qm
