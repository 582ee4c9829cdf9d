/*
 * Turns a bone toward a look target, or forward when there is none, with an idle sway added. The
 * direction is found in the bone's own space, made into a rotation and blended into the current
 * pose, first by the record's weight and then by the distance of the hands. The result passes
 * through the record's smoother, which carries the motion from one call to the next.
 */
#include "animation/BoneTracking.h"

#include "animation/LookTargetChoice.h"
#include "animation/LookTargetState.h"
#include "core/math/BoneTransform.h"
#include "core/math/Pose.h"
#include "model/AnimationSkeleton.h"
#include "model/Model.h"
#include "model/TrackerSettings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qm {

namespace {

constexpr float kNoHand = 100000.0f;
constexpr float kTinyLengthSquared = 0.00001f;
const Vector3 kForward{0.0f, 0.0f, 1.0f};

// The y term uses the other function of the pair than x and z; cosineFirst swaps the two.
float wave(double t, const Vector3& phase, const Vector3& amp, bool cosineFirst)
{
    const auto a = [&](double x) { return cosineFirst ? std::cos(x) : std::sin(x); };
    const auto b = [&](double x) { return cosineFirst ? std::sin(x) : std::cos(x); };
    return float(a(phase.z * t) * amp.z + b(phase.y * t) * amp.y + a(phase.x * t) * amp.x);
}

// The rotation that turns the forward axis onto d, built from d and the x axis.
Matrix3 frameOf(const Vector3& d)
{
    // For the forward axis this gives y = (0, 1, 0) and x = (1, 0, 0), the identity. A direction
    // along the x axis makes the cross product vanish, so the fixed y axis stands in.
    Vector3 y = normalize(cross(d, Vector3{1.0f, 0.0f, 0.0f}));
    if (dot(y, y) == 0.0f)
        y = {0.0f, 1.0f, 0.0f};
    const Vector3 x = normalize(cross(y, d));
    Matrix3 m;
    m.row[0] = x;
    m.row[1] = y;
    m.row[2] = d;
    return m;
}

float arc(const Quaternion& a, const Quaternion& b)
{
    // A quaternion and its negative are the same rotation, hence the absolute value. The clamp
    // keeps rounding above 1 from turning acos into NaN. A dot product of 0.5 gives 120 degrees.
    const float d = std::clamp(std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w), 0.0f, 1.0f);
    return 2.0f * std::acos(d);
}

} // namespace

Vector3 idleLookOffset(int32_t kind, double t, const TrackerSettings& s)
{
    float x = 0.0f, y = 0.0f;
    if (kind == 1 || kind == 2) {
        x = wave(t, s.headPhaseX, s.headAmpX, false);
        y = wave(t, s.headPhaseY, s.headAmpY, true);
    } else if (kind == 0) {
        x = wave(t, s.phaseX, s.ampX, false);
        y = wave(t, s.phaseY, s.ampY, true);
        // These two waves act only as switches: with limits of -2 and 2, a value of 3 adds 2 to x,
        // and a value of 1 adds nothing.
        const float fx = wave(t, s.fPhaseX, s.fAmpX, false);
        const float fy = wave(t, s.fPhaseY, s.fAmpY, true);
        if (fx < s.fLimX.x)
            x += s.fLimX.x;
        else if (fx > s.fLimX.y)
            x += s.fLimX.y;
        if (fy < s.fLimY.x)
            y += s.fLimY.x;
        else if (fy > s.fLimY.y)
            y += s.fLimY.y;
    } else {
        return {};
    }
    // The fixed z keeps the sway small: x = 1 and y = 0 lean about 5.7 degrees from forward.
    return normalize(Vector3{x, y, 10.0f});
}

// The nearer hand decides. With limits of 10 and 30, a hand at 15 gives 0.25. A skeleton without
// either hand keeps the large starting distance.
float handDistanceWeight(const AnimationSkeleton& skeleton, int32_t bone, const TrackerSettings& s)
{
    const Vector3& at = skeleton.bones()[size_t(bone)].matrix.translation;
    float d = kNoHand;
    for (const char* hand : {"bip01 l hand", "bip01 r hand"})
        if (const int32_t h = skeleton.find(hand); h >= 0)
            d = std::min(d, length(skeleton.bones()[size_t(h)].matrix.translation - at));
    if (d > s.maxHandsDistance)
        return 1.0f;
    // Limits that are equal or reversed end here, so the division below never sees a zero range.
    if (d < s.minHandsDistance || s.maxHandsDistance <= s.minHandsDistance)
        return 0.0f;
    return (d - s.minHandsDistance) / (s.maxHandsDistance - s.minHandsDistance);
}

void trackBone(Model& model, LookTargetState& state, int32_t index, double time)
{
    AnimationSkeleton& skeleton = model.skeleton();
    AnimationBone& bone = skeleton.bone(index);
    if (bone.trackerRecord < 0 || size_t(bone.trackerRecord) >= skeleton.trackerRecords.size())
        return;
    BoneTrackerRecord& record = skeleton.trackerRecords[size_t(bone.trackerRecord)];
    const TrackerSettings& settings = trackerSettings();
    // On first use the smoother starts from the animated rotation, so it does not swing in from an
    // unrelated pose.
    if (!(record.flags & BoneTrackerRecord::kSmootherReady)) {
        record.smoother.reset(bone.current.rotation, time);
        record.flags |= BoneTrackerRecord::kSmootherReady;
    }
    Pose parent;
    if (!model.parentBoneWorldMatrix(index, parent))
        return;
    Pose world = AnimationSkeleton::transformMatrix(bone.current);
    multiplyPoses(world, parent);

    const float b = handDistanceWeight(skeleton, index, settings);
    Vector3 d = kForward;
    Vector3 target;
    // At weight 0 the target search is skipped and the direction stays forward.
    if (b != 0.0f && isTargetInRange(model, state, target, world.translation, model.lookDistance * record.rangeFactor)) {
        Pose inverse;
        invertRigidPose(world, inverse);
        transformPoint(target, inverse);
        target = target * -1.0f;
        // A target almost at the bone's origin has no usable direction, so forward replaces it.
        d = dot(target, target) <= kTinyLengthSquared ? kForward : normalize(target);
    }
    d = normalize(d + idleLookOffset(record.kind, time, settings));

    Matrix3 turn = frameOf(d);
    Matrix3 current;
    Quaternion q = bone.current.rotation;
    normalizeQuaternion(q);
    quaternionToMatrix3(q, current);
    // The turn is combined with the current rotation, so the aim is relative to the animated pose.
    multiplyRotations(turn, current);
    BoneTransform aimed = bone.bind;
    matrix3ToQuaternion(turn, aimed.rotation);
    const BoneTransform toward = blendBones(bone.current, aimed, record.weight);
    // The limit is a fraction of a half turn: 0.5 allows 90 degrees. A larger turn is dropped
    // whole, not clamped; the bone keeps its animated pose and the smoother gets no new target.
    if (arc(toward.rotation, bone.current.rotation) > settings.angleLimit * std::numbers::pi_v<float>)
        return;
    BoneTransform result = blendBones(bone.current, toward, b);
    if (!record.smoother.stages.empty()) {
        record.smoother.setTarget(result.rotation, time);
        record.smoother.update(time);
        result.rotation = record.smoother.rotation;
    }
    bone.current = result;
}

} // namespace qm
