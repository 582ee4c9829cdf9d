/*
 * Takes differences between bone transforms, adds them with weights and blends two transforms.
 * boneDelta yields a difference per component, which addWeighted scales onto an accumulator
 * through the ten-float form; blendBones interpolates directly.
 */
#include "core/math/BoneTransform.h"

#include <algorithm>
#include <cmath>

namespace qm {
namespace {

constexpr float kPi = 3.1415927f;

float quaternionDot(const Quaternion& a, const Quaternion& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

} // namespace

bool pastHalfTurn(float dot)
{
    // The sign settles all but a dot near 0, where float rounding of the arc decides.
    if (dot >= 0.0f)
        return false;
    // At -0.001 the doubled arc is already about 0.002 past pi, far more than float rounding can
    // hide.
    if (dot < -1e-3f)
        return true;
    return 2.0f * std::acos(std::clamp(dot, -1.0f, 1.0f)) > kPi;
}

BoneTransform BoneTransform::zero()
{
    BoneTransform t;
    t.rotation = {};
    t.scale = {};
    return t;
}

std::array<float, 10> BoneTransform::components() const
{
    // fromComponents reads this same order; the two must change together.
    return {rotation.x, rotation.y, rotation.z, rotation.w, translation.x, translation.y, translation.z, scale.x,
        scale.y, scale.z};
}

BoneTransform BoneTransform::fromComponents(const std::array<float, 10>& c)
{
    BoneTransform t;
    t.rotation = {c[0], c[1], c[2], c[3]};
    t.translation = {c[4], c[5], c[6]};
    t.scale = {c[7], c[8], c[9]};
    return t;
}

BoneTransform boneDelta(const BoneTransform& next, const BoneTransform& old)
{
    BoneTransform d = BoneTransform::fromComponents({});
    // A quaternion and its negative are the same rotation, so past half a turn next is negated
    // before subtracting. With w 1 in old and -1 in next, the others 0, the delta is 0, where
    // plain subtraction gives -2.
    if (pastHalfTurn(quaternionDot(next.rotation, old.rotation)))
        d.rotation = {-(next.rotation.x + old.rotation.x), -(next.rotation.y + old.rotation.y),
            -(next.rotation.z + old.rotation.z), -(next.rotation.w + old.rotation.w)};
    else
        d.rotation = {next.rotation.x - old.rotation.x, next.rotation.y - old.rotation.y,
            next.rotation.z - old.rotation.z, next.rotation.w - old.rotation.w};
    d.translation = next.translation - old.translation;
    d.scale = next.scale - old.scale;
    return d;
}

void addWeighted(BoneTransform& acc, const BoneTransform& delta, float weight)
{
    std::array<float, 10> a = acc.components();
    const std::array<float, 10> d = delta.components();
    // The rotation is summed like the rest and not normalised, so acc may leave unit length.
    for (size_t i = 0; i < a.size(); ++i)
        a[i] += d[i] * weight;
    acc = BoneTransform::fromComponents(a);
}

BoneTransform blendBones(const BoneTransform& a, const BoneTransform& b, float t)
{
    BoneTransform out;
    // t is not clamped: 0 gives a, 1 gives b, and 0.25 between 2 and 6 gives 3.
    out.translation = b.translation * t + a.translation * (1.0f - t);
    out.scale = b.scale * t + a.scale * (1.0f - t);
    slerpQuaternion(a.rotation, out.rotation, b.rotation, t);
    return out;
}

} // namespace qm
