// The automatic cameras' pose for the committed camera: turning, fixed, line and flyer.
#include "camera/CameraControllerSet.h"

#include "camera/CameraContext.h"
#include "camera/CameraSettings.h"
#include "camera/CameraShotMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qm {

namespace {

constexpr uint32_t kFlyerRayGroups = 129;
// Dead band around the flyer's distance limits: inside it the camera is not pushed, it only swings
// toward the character's back.
constexpr float kFlyerSlack = 0.05f;

Vector3 flat(const Vector3& v)
{
    return {v.x, 0.0f, v.z};
}

float horizontalDistance(const Vector3& a, const Vector3& b)
{
    return length(flat(a - b));
}

float degrees(float angle)
{
    return angle * std::numbers::pi_v<float> / 180.0f;
}

} // namespace

// Starts again from active_.pose each frame, so a kind changes only what it computes; an unknown
// kind returns that pose with normalized axes.
void CameraControllerSet::computePose(Pose& pose, double time)
{
    pose = active_.pose;
    normalizeAxes(pose.rotation);
    switch (kind_) {
    case KIND_TURN: computeTurn(pose, time); break;
    case KIND_FIXED:
    case KIND_PAIR: computeFixed(pose); break;
    case KIND_LINE: computeLine(pose, time); break;
    case KIND_FLYER: computeFlyer(pose, time); break;
    default: break;
    }
    // Cleared only after the kind has run, because the smoothers, the line's spring and the
    // flyer's placement all test it during the same frame.
    flags_ &= ~kReset;
}

// Puts the look target ahead of the character along its horizontal facing, farther ahead the
// farther the reference point is. Without a character lookTarget_ keeps its last value.
void CameraControllerSet::updateLookTarget(const Vector3& reference, bool flyer, double time)
{
    CameraSubject s;
    if (!subject(s))
        return;
    const CameraSettings& settings = cameraSettings();
    const Vector3 character = s.world.translation;
    // With a range of 100 to 500, a distance of 50 gives 0, 300 gives 200, and 900 gives 400.
    const float d = std::max(0.0f, std::min(horizontalDistance(character, reference), settings.eyeOffsetMaxRange) -
                                       settings.eyeOffsetMinRange);
    const float k = d * (flyer ? settings.flyerOffsetCoeff : settings.eyeOffsetCoeff);
    Vector3 facing;
    normalizeInto(facing, flat(s.world.rotation.row[0]));
    const Vector3 target = character + facing * k;
    if (flags_ & kReset) {
        lookSmoother_.reset(target, time);
    } else {
        lookSmoother_.setTarget(target, time);
        lookSmoother_.update(time);
    }
    lookTarget_ = lookSmoother_.value;
}

// Z toward the look target (kept when the camera stands on it).
void CameraControllerSet::aim(Pose& pose)
{
    normalizeInto(pose.rotation.row[2], lookTarget_ - pose.translation);
    // Taken before pullBack, so the line's spring continues from the point on the segment and not
    // from the pulled-back camera.
    previousPosition_ = pose.translation;
}

// Expects Z to point toward the view, as aim leaves it, so it has to run before orient or the flip
// in computeFixed reverses that axis.
void CameraControllerSet::pullBack(Pose& pose) const
{
    if (scale_ == 0.0f)
        return;
    Vector3 z;
    if (normalizeInto(z, pose.rotation.row[2]))
        pose.translation = pose.translation - z * scale_;
}

// The camera looks along the aim direction; turning and line cameras keep the pitch of
// their waypoint. Degenerate directions keep the previous axes.
void CameraControllerSet::orient(Pose& pose, bool ownPitch) const
{
    Vector3 dir = pose.rotation.row[2];
    if (ownPitch) {
        Vector3 view;
        normalizeInto(view, active_.pose.rotation.row[2]);
        const float y = view.y;
        const float xz = dir.x * dir.x + dir.z * dir.z;
        if (!(xz > 0.0f))
            return;
        // Scales the horizontal part so that the direction has unit length with the waypoint's y.
        // For y 0.6 and a direction of (0.6, 0, 0.8), xz is 1 and scale 0.64, which gives (0.48,
        // 0.6, 0.64). The roots lose the signs, so copysign restores them.
        const float scale = (1.0f - y * y) / xz;
        dir = {std::copysign(std::sqrt(dir.x * dir.x * scale), dir.x), y,
               std::copysign(std::sqrt(dir.z * dir.z * scale), dir.z)};
    }
    Vector3 z;
    if (!normalizeInto(z, -dir))
        return;
    pose.rotation.row[2] = z;
    // X is built horizontal and at right angles to Z, which keeps the camera free of roll: Z (0,
    // 0, 1) gives X (1, 0, 0) and Y (0, 1, 0).
    normalizeInto(pose.rotation.row[0], {z.z, 0.0f, -z.x});
    normalizeInto(pose.rotation.row[1], cross(z, pose.rotation.row[0]));
}

void CameraControllerSet::computeTurn(Pose& pose, double time)
{
    updateLookTarget(active_.pose.translation, false, time);
    aim(pose);
    pullBack(pose);
    orient(pose, true);
}

// Pulled back along the waypoint's view direction, then turned to look along -Z.
void CameraControllerSet::computeFixed(Pose& pose)
{
    // The pull comes first; after the flip the same step would move the camera forward.
    pullBack(pose);
    pose.rotation.row[2] = -pose.rotation.row[2];
}

// The point of the segment one rope length from the target, on the s0 side of the target's
// projection. With s0 at 0, s1 at x = 10, target (8, 0, 3) and rope 5, t is 0.8, slack 16, and t
// drops by 0.4 to x = 4, exactly 5 from the target. A target beyond the rope's reach gives the
// projection itself.
Vector3 CameraControllerSet::ropePoint(const Vector3& target, const Vector3& s0, const Vector3& s1) const
{
    const Vector3 d = s1 - s0;
    const float dd = dot(d, d);
    if (!(dd > 0.0f))
        return s0;
    float t = dot(target - s0, d) / dd;
    const Vector3 q = s0 + d * t;
    const float rope = cameraSettings().ropeLength;
    const float slack = rope * rope - dot(target - q, target - q);
    if (slack > 0.0f)
        t -= std::sqrt(slack) / std::sqrt(dd);
    return s0 + d * std::clamp(t, 0.0f, 1.0f);
}

void CameraControllerSet::computeLine(Pose& pose, double time)
{
    const Vector3 s0 = active_.pose.translation;
    const bool hasEnd = !activeEnd_.name.empty();
    const Vector3 s1 = hasEnd ? activeEnd_.pose.translation : s0;
    CameraSubject s;
    if (subject(s))
        lookTarget_ = s.world.translation;
    // The raw character position yields the reference for the look-ahead; the next line repeats
    // the search with the smoothed target, which the camera then follows.
    updateLookTarget(ropePoint(lookTarget_, s0, s1), false, time);
    Vector3 position = ropePoint(lookTarget_, s0, s1);
    const Vector3 d = s1 - s0;
    const float dd = dot(d, d);
    if (hasEnd && !(flags_ & kReset) && dd > 0.0f) {
        // A spring: the camera trails the target's projection by the rope length.
        const auto project = [&](const Vector3& p) { return s0 + d * (dot(p - s0, d) / dd); };
        const Vector3 v = project(lookTarget_) - previousPosition_;
        Vector3 step;
        normalizeInto(step, v);
        // Only the excess over the rope is travelled: with rope 5, the camera at 4 and the
        // target's projection at 12, it moves 3 to 7. Within the rope it stays put.
        position = project(previousPosition_ + step * std::max(0.0f, length(v) - cameraSettings().ropeLength));
    }
    // The spring works on the endless line, so the clamp keeps the camera between the ends.
    // Without a second end, or with both ends equal, it stays at s0.
    const float t = dd > 0.0f ? std::clamp(dot(position - s0, d) / dd, 0.0f, 1.0f) : 0.0f;
    pose.translation = s0 + d * t;
    aim(pose);
    pullBack(pose);
    orient(pose, true);
}

// The character's heading pose at eye height, its Z axis turned to its facing. Without a
// character the origin's identity pose stands in: a zero one would make the camera singular.
Pose CameraControllerSet::flyerHeading() const
{
    CameraSubject s;
    Pose heading;
    if (subject(s))
        heading = s.heading;
    heading.translation.y += s.eyeHeight;
    heading.rotation.row[2] = -heading.rotation.row[2];
    return heading;
}

// Behind the character at the longest distance, looking down by the flyer angle.
void CameraControllerSet::placeFlyer(Pose& pose, const Pose& heading) const
{
    const CameraSettings& settings = cameraSettings();
    pose = heading;
    turnAxes(pose.rotation, degrees(settings.flyerAngle), pose.rotation.row[0]);
    pose.translation = heading.translation - pose.rotation.row[2] * (settings.flyerMaxDistance * scale_);
}

// Between frames active_.pose holds the flyer's own position and activeEnd_.pose the last heading,
// from which the character's movement is derived. The position is corrected for distance, given
// its height, smoothed, and then aimed.
void CameraControllerSet::computeFlyer(Pose& pose, double time)
{
    const CameraSettings& settings = cameraSettings();
    const Pose heading = flyerHeading();
    const Vector3 h = heading.translation;
    const bool reset = (flags_ & kReset) != 0;
    if (reset) {
        flags_ |= kFlyerPlaced;
        placeFlyer(pose, heading);
        active_.pose = pose;
        activeEnd_.pose = heading;
    }
    Vector3& p = pose.translation;
    const float d = horizontalDistance(h, p);
    const float over = d - settings.flyerMaxDistance * scale_;
    const float under = settings.flyerMinDistance * scale_ - d;
    Vector3 moved = h - activeEnd_.pose.translation;
    // Shifts below about 0.03 units stay unnormalized, so they hardly weigh against the unit
    // vector toward the character.
    if (dot(moved, moved) > 0.001f)
        normalizeInto(moved, moved);
    Vector3 toward;
    normalizeInto(toward, flat(h - p));
    Vector3 along;
    if (over > kFlyerSlack) {
        normalizeInto(along, moved + toward);
        p = p + along * over;
        // Stored before height, smoothing and pull-back, so none of these feed into the next
        // frame's distance test.
        active_.pose = pose;
    } else if (under > kFlyerSlack) {
        normalizeInto(along, toward - moved);
        // The factor is negative here: with a minimum of 2 and a distance of 1.5 the camera moves
        // 0.5 against along, away from the character.
        p = p + along * (d - settings.flyerMinDistance * scale_);
        active_.pose = pose;
    } else {
        // Swing a little toward the character's back, keeping the distance.
        const Vector3 w = flat(h - p);
        const float wl = length(w);
        Vector3 dir;
        // Both vectors point from the camera's side toward the character's front, and the align
        // speed is the heading's weight against a unit vector. At 0.1 and a right angle between
        // them the swing is about 5.7 degrees.
        if (wl > 0.0f && normalizeInto(dir, heading.rotation.row[2] * settings.flyerAlignSpeed + w * (1.0f / wl))) {
            p = h - dir * wl;
            active_.pose = pose;
        }
    }
    // The height follows from the horizontal distance alone, so the old y does not matter; at 45
    // degrees and distance 4 the camera is 4 above the eyes.
    p.y = h.y + std::tan(degrees(settings.flyerAngle)) * horizontalDistance(h, p);
    smooth(flyerSmoother_, p, time);
    updateLookTarget(p, true, time);
    aim(pose);
    if (settings.flyerPhysicsTest)
        avoidWalls(pose, heading);
    smooth(positionSmoother_, p, time);
    activeEnd_.pose = heading;
    // With the physics test on, avoidWalls has already pulled back; a second pull would double the
    // distance.
    if (!settings.flyerPhysicsTest)
        pullBack(pose);
    orient(pose, false);
}

// Pulled back, then kept flyer_physics_offset in front of whatever lies between the
// character's eyes and the camera.
void CameraControllerSet::avoidWalls(Pose& pose, const Pose& heading)
{
    const CameraSettings& settings = cameraSettings();
    pullBack(pose);
    const Vector3 h = heading.translation;
    Vector3 dir;
    if (!normalizeInto(dir, pose.translation - h))
        return;
    // The ray reaches past the camera by the offset, so a wall just behind it counts too. With the
    // camera at 10 and offset 1 the ray is 11 long: a hit at 6 puts the camera at 5, no hit leaves
    // it at 10, and a hit at 0.5 puts it at the eyes.
    const float full = length(pose.translation - h) + settings.flyerPhysicsOffset;
    float hit = full;
    if (!owner_.cameraContext().raycastClosest(h, dir, full, kFlyerRayGroups, hit))
        hit = full;
    pose.translation = h + dir * std::max(0.0f, hit - settings.flyerPhysicsOffset);
}

// Replaces position with its smoothed value. On a reset the smoother takes over the position
// unchanged, so the camera cuts instead of gliding.
void CameraControllerSet::smooth(VectorSmoother& smoother, Vector3& position, double time) const
{
    if (flags_ & kReset) {
        smoother.reset(position, time);
        return;
    }
    smoother.setTarget(position, time);
    smoother.update(time);
    position = smoother.value;
}

} // namespace qm
