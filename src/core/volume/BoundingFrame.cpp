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

// What rebuild() gives for unit axes, without the general inverse: the inverse of the
// identity is the identity, to the bit, and the translation goes through the same products.
void BoundingFrame::setAt(const Vector3& position, float newRadius)
{
    pose = Pose{};
    pose.translation = position;
    radius = newRadius;
    radiusSquared = radius * radius;
    inversePose.rotation = Matrix3{};
    inversePose.translation = -multiply(position, inversePose.rotation);
}

void BoundingFrame::rebuild()
{
    radiusSquared = radius * radius;
    invertRigidPose(pose, inversePose);
}

} // namespace qm
