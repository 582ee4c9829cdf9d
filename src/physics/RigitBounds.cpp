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

// A shape's extent as the builder makes it: from the least size to the greatest.
bool extentWithin(float v)
{
    return v >= kMinRigitSize && v <= kMaxRigitSize; // false for NaN
}

bool finite(const Pose& pose)
{
    for (const Vector3& row : pose.rotation.row)
        if (!std::isfinite(row.x) || !std::isfinite(row.y) || !std::isfinite(row.z))
            return false;
    return true;
}

// Rows of unit length at right angles to each other, right-handed: a turn, nothing
// stretched, skewed or mirrored.
bool turnsOnly(const Matrix3& m)
{
    for (int i = 0; i < 3; ++i) {
        if (!(std::fabs(length(m.row[i]) - 1.0f) <= kRigitRotationTolerance))
            return false;
        for (int j = i + 1; j < 3; ++j)
            if (!(std::fabs(dot(m.row[i], m.row[j])) <= kRigitRotationTolerance))
                return false;
    }
    return dot(cross(m.row[0], m.row[1]), m.row[2]) > 0.0f;
}

// The rigit's own poses come from its data; the world pose is the owner's, checked for
// what would break the solver only.
bool posesWithin(const KzPhysicsRigit& rigit, const Pose& world)
{
    for (const Pose* own : {&rigit.rigitToParent, &rigit.modelFromRigit})
        if (!turnsOnly(own->rotation) || !within(own->translation, kMaxRigitPosition))
            return false;
    return finite(world) && within(world.translation, kMaxRigitPosition);
}

Vector3 scaled(const Vector3& v, const Vector3& s)
{
    return {v.x * s.x, v.y * s.y, v.z * s.z};
}

bool sizeWithin(const KzPhysicsRigit& rigit, const Vector3& s)
{
    const float scale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    switch (rigit.type()) {
    case RigitType::Box: {
        const Vector3 half = scaled(static_cast<const KzPhysicsRigit_BOX&>(rigit).size, s);
        return extentWithin(half.x) && extentWithin(half.y) && extentWithin(half.z);
    }
    case RigitType::Sphere: return extentWithin(static_cast<const KzPhysicsRigit_SPHERE&>(rigit).sphereRadius * length(s));
    case RigitType::Capsule:
        return extentWithin(rigit.radius() * std::min(s.x, s.z)) && rigit.height() * s.y >= 0.0f &&
               within(rigit.radius() * scale, kMaxRigitSize) && within(rigit.height() * scale, kMaxRigitSize);
    case RigitType::Convex:
    case RigitType::Mesh: break;
    }
    return std::all_of(rigit.vertices.begin(), rigit.vertices.end(),
                       [&](const Vector3& v) { return within(scaled(v, s), kMaxRigitSize); });
}

// A mass reaches a moving body only; a static rigit's mass just asks for kinematic moves
// and a controller has none, so only the upper bound holds for them.
bool massWithin(const KzPhysicsRigit& rigit)
{
    if (!(rigit.mass >= 0.0f && rigit.mass <= kMaxRigitMass))
        return false;
    const bool moves = !rigit.has(KzPhysicsRigit::STATIC) && !rigit.has(KzPhysicsRigit::CONTROLLER);
    return !moves || rigit.mass == 0.0f || rigit.mass >= kMinRigitMass;
}

} // namespace

const char* rigitOutOfBounds(const KzPhysicsRigit& rigit, const Vector3& scale, const Pose& world)
{
    if (!sizeWithin(rigit, scale))
        return "size";
    if (!posesWithin(rigit, world))
        return "pose";
    if (!massWithin(rigit))
        return "mass";
    return nullptr;
}

bool rigitWithinBounds(const KzPhysicsRigit& rigit, const Vector3& scale, const Pose& world, const char* modelName)
{
    const char* what = rigitOutOfBounds(rigit, scale, world);
    if (!what)
        return true;
    return Log::error("Physics model [%s]: rigit [%s] %s out of bounds", modelName, rigit.id.c_str(), what);
}

} // namespace qm
