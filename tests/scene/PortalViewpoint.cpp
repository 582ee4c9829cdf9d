/*
 * Makes poses whose third row points backward, away from the view, and keeps the eye sphere and
 * the frustum in step with the camera's pose.
 */
#include "PortalViewpoint.h"

namespace qm::test {

Pose lookingAlongX(const Vector3& eye)
{
    Pose pose;
    pose.rotation.row[0] = {0, 0, 1};
    pose.rotation.row[1] = {0, 1, 0};
    pose.rotation.row[2] = {-1, 0, 0};
    pose.translation = eye;
    return pose;
}

Pose lookingAlong(const Vector3& eye, const Vector3& forward)
{
    Pose pose;
    pose.rotation.row[2] = normalize(forward * -1.0f);
    // forward must not point straight up or down: the cross product would be zero, with no
    // direction to normalize.
    pose.rotation.row[0] = normalize(cross({0, 1, 0}, pose.rotation.row[2]));
    pose.rotation.row[1] = cross(pose.rotation.row[2], pose.rotation.row[0]);
    pose.translation = eye;
    return pose;
}

void PortalViewpoint::place(const Pose& pose)
{
    pose_ = pose;
    eye_.setMatrixAndSize(pose, 0.2f);
    frustum_.setPerspective(90, 90, 0.1f, 1000);
    Pose view;
    // A rigid inverse relies on axes of unit length at right angles, as both functions above make
    // them.
    invertRigidPose(pose, view);
    frustum_.setView(view, pose);
}

} // namespace qm::test
