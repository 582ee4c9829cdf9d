/*
 * Tests a sphere against boxes, spheres and frustums, with the pose, its inverse and the radius
 * held in one frame. The switch on kind() picks the cast, so a class must report the kind it
 * really is; an unknown kind counts as not overlapping.
 */
#include "core/volume/IntersectionSphere.h"

#include "core/math/MathStream.h"
#include "core/volume/IntersectionFrustum.h"
#include "core/volume/IntersectionOBBox.h"
#include "core/volume/Overlap.h"

namespace qm {

bool IntersectionSphere::intersects(const Intersection& other) const
{
    switch (other.kind()) {
    case Box: {
        const auto& box = static_cast<const IntersectionOBBox&>(other);
        return spheresOverlap(box.boundingFrame(), frame_) && boxSphereOverlap(box.box(), frame_);
    }
    case Sphere:
        return spheresOverlap(frame_, static_cast<const IntersectionSphere&>(other).frame_);
    case Frustum:
        return sphereInFrustum(static_cast<const IntersectionFrustum&>(other), frame_.center(),
                               frame_.radius);
    default:
        return false;
    }
}

void IntersectionSphere::setMatrix(const Pose& pose)
{
    // Set field by field to leave the radius alone; the inverse has to follow the new pose.
    frame_.pose = pose;
    invertRigidPose(pose, frame_.inversePose);
}

void IntersectionSphere::setMatrixAndSize(const Pose& pose, float size)
{
    frame_.set(pose, size);
}

void IntersectionSphere::setMatrixAndExtents(const Pose& pose, const Vector3& extents)
{
    // The length reaches the corner of a box with these half extents: (1, 2, 2) passes 3 to
    // frame_.set().
    frame_.set(pose, length(extents));
}

int32_t IntersectionSphere::write(DataStream& stream) const
{
    StreamWriter out(stream);
    writePose(out, frame_.pose);
    out.f32(frame_.radius);
    return out.result();
}

int32_t IntersectionSphere::read(DataStream& stream)
{
    StreamReader in(stream);
    frame_.pose = readPose(in);
    frame_.radius = in.f32();
    // The stream holds only pose and radius, so the frame is rebuilt once both are in.
    frame_.rebuild();
    return in.ok() ? kStreamSize : -1;
}

} // namespace qm
