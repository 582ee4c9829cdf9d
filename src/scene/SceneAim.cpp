/*
 * Builds upright poses for aiming: one placed where a ray hits and facing away from the character,
 * the other standing at the character or the aim point and facing a target. Both work on the
 * ground plane, so a height difference does not tilt them, and both derive the basis from a flat x
 * axis by cross products with the up vector. The caller's poses are rewritten in place: a failed
 * catchAim leaves its pose untouched, while alignAim has already overwritten its output when it
 * returns false.
 */
#include "scene/SceneAim.h"

#include <bit>
#include <cstdint>
#include <cmath>

namespace qm {

namespace {

bool isNan(float v)
{
    // Testing the bits still works where a fast-math build would fold v != v to false. Infinity
    // shares the exponent but has a zero mantissa, so it does not count.
    const uint32_t bits = std::bit_cast<uint32_t>(v);
    return (bits & 0x7f800000u) == 0x7f800000u && (bits & 0x007fffffu) != 0;
}

constexpr Vector3 kUp{0.0f, 1.0f, 0.0f};

} // namespace

bool SceneAim::isNanVector3(const Vector3& v)
{
    return isNan(v.x) || isNan(v.y) || isNan(v.z);
}

bool SceneAim::isNanPose(const Pose& pose)
{
    return isNanVector3(pose.rotation.row[0]) || isNanVector3(pose.rotation.row[1]) ||
           isNanVector3(pose.rotation.row[2]) || isNanVector3(pose.translation);
}

bool SceneAim::catchAim(Pose& aimPoint, const Vector3& origin, const Vector3& direction,
                        const std::function<bool(float, float&)>& raycast, const Pose* character)
{
    // b starts at the range, so a raycast that answers true without writing a distance still
    // counts as a miss. The negated comparison also turns a NaN distance into a miss.
    float b = kAimRange;
    if (!raycast || !raycast(kAimRange, b) || !(b < kAimRange))
        return false;
    const Vector3 hit = origin + direction * b;
    if (isNanPose(aimPoint))
        aimPoint = Pose{};
    const Vector3 x = aimPoint.rotation.row[0];
    Vector3 v{x.x, 0.0f, x.z};
    Vector3 a = v;
    if (character) {
        const bool broken = isNanPose(*character);
        if (!broken)
            v = {hit.x - character->translation.x, 0.0f, hit.z - character->translation.z};
        // A hit straight above or below the character leaves no flat direction to normalize, so
        // the character's own x axis is used, or world x when its pose holds NaN.
        if (length(v) == 0.0f)
            a = broken ? Vector3{1.0f, 0.0f, 0.0f} : character->rotation.row[0];
        else
            a = normalize(v);
    }
    // The two cross products drop any height left in a: for a = (1, 0, 0), z is (0, 0, 1) and the
    // x axis comes back as (1, 0, 0).
    const Vector3 z = normalize(cross(a, kUp));
    aimPoint.rotation.row[0] = normalize(cross(kUp, z));
    aimPoint.rotation.row[1] = kUp;
    aimPoint.rotation.row[2] = z;
    aimPoint.translation = hit;
    return true;
}

bool SceneAim::alignAim(Pose& aimDirection, const Pose& aimPoint, const Pose* character, const Vector3& target)
{
    aimDirection = character ? *character : aimPoint;
    const float dx = target.x - aimDirection.translation.x;
    const float dz = target.z - aimDirection.translation.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    // The distance ignores height, so a target 5 units overhead is too near. The test also keeps
    // the divisions below away from zero.
    if (d < kAlignMinimum)
        return false;
    const Vector3 x{dx / d, 0.0f, dz / d};
    aimDirection.rotation.row[0] = x;
    aimDirection.rotation.row[1] = kUp;
    aimDirection.rotation.row[2] = normalize(cross(x, kUp));
    return true;
}

} // namespace qm
