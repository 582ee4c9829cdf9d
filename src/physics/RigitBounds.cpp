#include "physics/RigitBounds.h"

#include "core/log/Log.h"
#include "physics/KzPhysicsRigitTypes.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

bool within(float v, float limit)
{
    return std::fabs(v) <= limit; // false for NaN
}

bool within(const Vector3& v, float limit)
{
    return within(v.x, limit) && within(v.y, limit) && within(v.z, limit);
}

bool poseWithin(const Pose& pose)
{
    for (const Vector3& row : pose.rotation.row)
        if (!std::isfinite(row.x) || !std::isfinite(row.y) || !std::isfinite(row.z))
            return false;
    return within(pose.translation, kMaxRigitPosition);
}

Vector3 scaled(const Vector3& v, const Vector3& s)
{
    return {v.x * s.x, v.y * s.y, v.z * s.z};
}

bool sizeWithin(const KzPhysicsRigit& rigit, const Vector3& s)
{
    const float scale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    switch (rigit.type()) {
    case RigitType::Box: return within(scaled(static_cast<const KzPhysicsRigit_BOX&>(rigit).size, s), kMaxRigitSize);
    case RigitType::Sphere:
        return within(static_cast<const KzPhysicsRigit_SPHERE&>(rigit).sphereRadius * length(s), kMaxRigitSize);
    case RigitType::Capsule:
        return within(rigit.radius() * scale, kMaxRigitSize) && within(rigit.height() * scale, kMaxRigitSize);
    case RigitType::Convex:
    case RigitType::Mesh: break;
    }
    return std::all_of(rigit.vertices.begin(), rigit.vertices.end(),
                       [&](const Vector3& v) { return within(scaled(v, s), kMaxRigitSize); });
}

} // namespace

bool rigitWithinBounds(const KzPhysicsRigit& rigit, const Vector3& scale, const Pose& world, const char* modelName)
{
    const char* what = nullptr;
    if (!sizeWithin(rigit, scale))
        what = "size";
    else if (!poseWithin(rigit.rigitToParent) || !poseWithin(rigit.modelFromRigit) || !poseWithin(world))
        what = "pose";
    else if (!(rigit.mass >= 0.0f && rigit.mass <= kMaxRigitMass))
        what = "mass";
    if (!what)
        return true;
    return Log::error("Physics model [%s]: rigit [%s] %s out of bounds", modelName, rigit.id.c_str(), what);
}

} // namespace qm
