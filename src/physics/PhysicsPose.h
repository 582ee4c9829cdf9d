#pragma once

#include "core/math/Pose.h"
#include "platform/physics/Math.h"

namespace qm {

// The engine's and the physics layer's poses share their layout: rows, then translation.
inline phys::Vec3 toPhys(const Vector3& v)
{
    return {v.x, v.y, v.z};
}

inline Vector3 fromPhys(const phys::Vec3& v)
{
    return {v.x, v.y, v.z};
}

inline phys::Pose toPhys(const Pose& pose)
{
    phys::Pose out;
    for (int r = 0; r < 3; ++r)
        out.rows[r] = toPhys(pose.rotation.row[r]);
    out.pos = toPhys(pose.translation);
    return out;
}

inline Pose fromPhys(const phys::Pose& pose)
{
    Pose out;
    for (int r = 0; r < 3; ++r)
        out.rotation.row[r] = fromPhys(pose.rows[r]);
    out.translation = fromPhys(pose.pos);
    return out;
}

} // namespace qm
