/*
 * Tests an oriented box against the other shapes and keeps two members in step: the box itself and
 * a bounding sphere that rejects distant pairs cheaply. Each setter updates both from the same
 * pose, and write() and read() carry both in the same field order.
 */
#include "core/volume/IntersectionOBBox.h"

#include "core/math/MathStream.h"
#include "core/volume/IntersectionFrustum.h"
#include "core/volume/IntersectionSphere.h"
#include "core/volume/Overlap.h"

namespace qm {

bool IntersectionOBBox::intersects(const Intersection& other) const
{
    switch (other.kind()) {
    case Box: {
        const auto& box = static_cast<const IntersectionOBBox&>(other);
        return spheresOverlap(bound_, box.bound_) && boxesOverlap(box_, box.box_);
    }
    case Sphere: {
        const BoundingFrame& sphere = static_cast<const IntersectionSphere&>(other).frame();
        return spheresOverlap(bound_, sphere) && boxSphereOverlap(box_, sphere);
    }
    // Only the bounding sphere is tested, so a box may be kept although all of it is outside.
    case Frustum:
        return sphereInFrustum(static_cast<const IntersectionFrustum&>(other), bound_.center(),
                               bound_.radius);
    default:
        return false;
    }
}

void IntersectionOBBox::setMatrix(const Pose& pose)
{
    setMatrixAndExtents(pose, box_.halfExtents);
}

void IntersectionOBBox::setMatrixAndSize(const Pose& pose, float size)
{
    box_.set({size, size, size}, pose);
    bound_.set(pose, size);
}

void IntersectionOBBox::setMatrixAndExtents(const Pose& pose, const Vector3& extents)
{
    // setMatrix() passes box_.halfExtents by reference and box_.set() overwrites it with the
    // scaled extents, so without the copy the bound would start from already scaled values.
    const Vector3 given = extents; // may be our own half extents
    box_.set(given, pose);
    bound_.set(pose, length(given));
}

int32_t IntersectionOBBox::write(DataStream& stream) const
{
    StreamWriter out(stream);
    writePose(out, box_.pose());
    writeVector(out, box_.halfExtents);
    writePose(out, bound_.pose);
    out.f32(bound_.radius);
    return out.result();
}

int32_t IntersectionOBBox::read(DataStream& stream)
{
    StreamReader in(stream);
    const Pose boxPose = readPose(in);
    const Vector3 halfExtents = readVector(in);
    bound_.pose = readPose(in);
    bound_.radius = in.f32();
    // Also recomputes the corners, which are not in the stream.
    box_.set(halfExtents, boxPose);
    bound_.rebuild();
    return in.ok() ? kStreamSize : -1;
}

} // namespace qm
