/*
 * Keeps a view frustum as side normals, a back axis and a far distance, and tests boxes and
 * spheres against it. setPerspective builds the local normals and the projection; setView then
 * turns those normals into world space, so it must run again after each setPerspective. The stream
 * holds the derived values too, so a frustum read back needs neither call.
 */
#include "core/volume/IntersectionFrustum.h"

#include "core/volume/IntersectionOBBox.h"
#include "core/volume/IntersectionSphere.h"
#include "core/volume/Overlap.h"
#include "core/math/MathStream.h"

#include <cmath>
#include <numbers>

namespace qm {

bool IntersectionFrustum::intersects(const Intersection& other) const
{
    switch (other.kind()) {
    case Box: {
        const auto& box = static_cast<const IntersectionOBBox&>(other);
        const BoundingFrame& bound = box.boundingFrame();
        // The bounding sphere goes first: the corners are tested only when it passes.
        return sphereInFrustum(*this, bound.center(), bound.radius) &&
               boxInFrustum(box.box().corners, *this);
    }
    case Sphere: {
        const BoundingFrame& sphere = static_cast<const IntersectionSphere&>(other).frame();
        return sphereInFrustum(*this, sphere.center(), sphere.radius);
    }
    default:
        // There is no test for other kinds, so they count as overlapping.
        return true;
    }
}

void IntersectionFrustum::setPerspective(float horizontalDegrees, float verticalDegrees,
                                         float nearDistance, float farDistance)
{
    // Dividing by 360 instead of 180 also halves the full angle: 90 degrees gives pi/4.
    const float h = horizontalDegrees * std::numbers::pi_v<float> / 360.0f;
    const float v = verticalDegrees * std::numbers::pi_v<float> / 360.0f;
    // The view looks along -z and the normals point outwards: at 90 degrees the point (2, 0, -1)
    // gives about 1.41 - 0.71 > 0, outside the right side.
    localNormals_[Right] = {std::cos(h), 0, std::sin(h)};
    localNormals_[Left] = {-std::cos(h), 0, std::sin(h)};
    localNormals_[Top] = {0, std::cos(v), std::sin(v)};
    localNormals_[Bottom] = {0, -std::cos(v), std::sin(v)};
    // Depth runs from 0 at the near distance to 1 at the far one, for row vectors with w = -z. The
    // two distances must differ, or this divides by zero.
    const float q = farDistance / (nearDistance - farDistance);
    projection_ = Matrix4{{{1.0f / std::tan(h), 0, 0, 0},
                           {0, 1.0f / std::tan(v), 0, 0},
                           {0, 0, q, -1},
                           {0, 0, nearDistance * q, 0}}};
    farDistance_ = farDistance;
}

void IntersectionFrustum::setView(const Pose& viewPose, const Pose& worldPose)
{
    viewPose_ = viewPose;
    worldPose_ = worldPose;
    worldBack_ = normalize(worldPose.rotation.row[2]);
    for (int i = 0; i < 4; ++i) {
        // Only the rotation applies to directions; normalizing removes any scale in the pose.
        worldNormals_[i] = normalize(multiply(localNormals_[i], worldPose.rotation));
    }
}

int32_t IntersectionFrustum::write(DataStream& stream) const
{
    StreamWriter out(stream);
    writeMatrix4(out, projection_);
    writeVector(out, localBack_);
    writeVector(out, worldBack_);
    // Local and world normals alternate side by side, and read must keep this order.
    for (int i = 0; i < 4; ++i) {
        writeVector(out, localNormals_[i]);
        writeVector(out, worldNormals_[i]);
    }
    writePose(out, worldPose_);
    writePose(out, viewPose_);
    out.f32(farDistance_);
    return out.result();
}

int32_t IntersectionFrustum::read(DataStream& stream)
{
    StreamReader in(stream);
    projection_ = readMatrix4(in);
    localBack_ = readVector(in);
    worldBack_ = readVector(in);
    for (int i = 0; i < 4; ++i) {
        localNormals_[i] = readVector(in);
        worldNormals_[i] = readVector(in);
    }
    worldPose_ = readPose(in);
    viewPose_ = readPose(in);
    farDistance_ = in.f32();
    return in.ok() ? kStreamSize : -1;
}

} // namespace qm
