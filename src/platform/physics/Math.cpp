/*
 * Vector arithmetic and row-vector rigid transforms, with combine() built from the other two.
 */
#include "platform/physics/Math.h"

#include <cmath>

namespace qm::phys {

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(Vec3 a) { return std::sqrt(dot(a, a)); }

Vec3 rotateVector(const Pose& pose, Vec3 v)
{
    // Weights each axis row by one component: with rows[0] = (0, 1, 0), local (1, 0, 0) becomes
    // (0, 1, 0).
    return pose.rows[0] * v.x + pose.rows[1] * v.y + pose.rows[2] * v.z;
}

Vec3 transformPoint(const Pose& pose, Vec3 p) { return rotateVector(pose, p) + pose.pos; }

Pose combine(const Pose& child, const Pose& parent)
{
    Pose out;
    for (int i = 0; i < 3; ++i)
        out.rows[i] = rotateVector(parent, child.rows[i]);
    // The child's origin is a point, so it also takes the parent's translation: 2 along x under an
    // unrotated parent at 10 gives 12.
    out.pos = transformPoint(parent, child.pos);
    return out;
}

} // namespace qm::phys
