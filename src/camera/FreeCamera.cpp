/*
 * Integrates look, wheel and key input into a camera pose that either flies or orbits a pivot.
 * Input calls only collect amounts and flags; update() turns them into a raw pose, smooths toward
 * it and clears the collected amounts. Yaw and pitch are kept apart and recombined each step, so
 * no roll builds up. Setting a target pose takes effect at the next update(), which derives
 * heading and pitch from it.
 */
#include "camera/FreeCamera.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// A stall or a loaded game counts as a tenth of a second.
constexpr double kLongestStep = 0.5;
constexpr double kStallStep = 0.1;
// Just under a quarter turn (about 1.5708), so the view axis never becomes vertical and its cross
// product with the up vector keeps a length.
constexpr double kPitchLimit = 1.56;

// kInitialised and kFreeFlight are left out, so clearKeys() doesn't restart the camera or change
// its movement mode.
constexpr uint32_t kKeyBits = FreeCamera::kSlow | FreeCamera::kFast | FreeCamera::kForward | FreeCamera::kBack |
                              FreeCamera::kLeft | FreeCamera::kRight | FreeCamera::kBothHeld |
                              FreeCamera::kForwardLater;

Pose identityPose()
{
    Pose pose{};
    pose.rotation = Matrix3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    return pose;
}

} // namespace

FreeCamera::FreeCamera()
{
    const Pose identity = identityPose();
    previousPose = rawPose = smoothPose = targetPose = identity;
}

// The heading is the target's view axis laid flat; the pitch is its elevation.
void FreeCamera::initialiseFromTarget()
{
    const Vector3 z = targetPose.rotation.row[2];
    Vector3 flat{z.x, 0.0f, z.z};
    // A vertical view axis has no heading, so +Z stands in for it.
    flat = length(flat) > 1e-6f ? normalize(flat) : Vector3{0, 0, 1};
    const Vector3 up{0, 1, 0};
    const Vector3 x = cross(up, flat);
    yaw = Matrix3d{{{x.x, x.y, x.z}, {0, 1, 0}, {flat.x, flat.y, flat.z}}};
    yawNext = yaw;
    // Rounding can push z.y slightly past 1, where asin would give NaN. A z.y of 0.5 gives a pitch
    // of about 0.524 radians.
    pitch = pitchNext = std::asin(std::clamp(double(z.y), -1.0, 1.0));
    previousPose.rotation = toMatrix3(axisAngleMatrix(-pitch, 1, 0, 0));
    multiplyMatrix3Mixed(previousPose.rotation, yaw);
    previousPose.translation = targetPose.translation;
    rawPose = smoothPose = previousPose;
    flags |= kInitialised;
}

void FreeCamera::update(double time, bool levelMovement)
{
    const bool initialising = !(flags & kInitialised);
    if (initialising)
        initialiseFromTarget();
    double f = time - lastUpdate;
    // A repeated call at the same time returns before the collected input is used or cleared, so
    // it waits for the next step.
    if (f == 0.0)
        return;
    if (f > kLongestStep)
        f = kStallStep;
    const bool easing = time - lastInput < 1.0;
    // Smoothing applies only within a second of the last input and for short steps; otherwise the
    // factor is 1 and the pose snaps to the raw one. A step of 0.05 s gives 1 - exp(-0.5), about
    // 0.39 of the remaining way. The exponential makes two half steps cover as much as one whole
    // step toward a still target.
    const double kPos = easing && f < 0.2 ? 1.0 - std::exp(-10.0 * f) : 1.0;
    const double kRot = easing && f < 0.1 ? 1.0 - std::exp(-33.333 * f) : 1.0;
    const double kDist = easing && f < 1.0 ? 1.0 - std::exp(-10.0 * f) : 1.0;

    // 100 units of look input make one radian.
    multiplyMatrix3(yawNext, axisAngleMatrix(-0.01 * yawInput, 0, 1, 0));
    pitchNext = std::clamp(pitch - 0.01 * pitchInput, -kPitchLimit, kPitchLimit);
    Matrix3d turn = axisAngleMatrix(-pitchNext, 1, 0, 0);
    // The pitch comes first in the product, so it turns about the camera's own X axis before the
    // heading is applied.
    multiplyMatrix3(turn, yawNext);
    rawPose.rotation = toMatrix3(turn);

    lerpVector3(smoothPose.translation, rawPose.translation, previousPose.translation, float(kPos));
    Matrix3 blended;
    lerpMatrix3(blended, rawPose.rotation, previousPose.rotation, float(kRot));
    // An element-by-element blend of two rotations is in general not a rotation, so the axes are
    // rebuilt from its Z row and the world's up vector.
    const Vector3 z = normalize(blended.row[2]);
    const Vector3 x = normalize(cross(Vector3{0, 1, 0}, z));
    smoothPose.rotation = Matrix3{{x, normalize(cross(z, x)), z}};

    // Runs after the position was smoothed, so in free flight this step's travel reaches
    // smoothPose at the next update.
    move(f, kDist, levelMovement);
    yawInput = pitchInput = wheelInput = 0.0f;
    // The step that initialises isn't carried over: lastUpdate stays as it was, and the next step
    // is measured from it.
    if (initialising)
        return;
    pitch = pitchNext;
    distance = distanceSmooth;
    previousPose = smoothPose;
    yaw = yawNext;
    lastUpdate = time;
}

void FreeCamera::move(double f, double kDist, bool levelMovement)
{
    Vector3 z = smoothPose.rotation.row[2];
    Vector3 x = smoothPose.rotation.row[0];
    if (levelMovement) {
        z = Vector3{z.x, 0.0f, z.z};
        x = Vector3{x.x, 0.0f, x.z};
        // Back to unit length after flattening, so looking down doesn't slow the movement.
        z = length(z) > 1e-6f ? normalize(z) : z;
        x = length(x) > 1e-6f ? normalize(x) : x;
    }
    double n = 0.0;
    if (flags & kBack)
        n = -1.0;
    if ((flags & kForward) && (flags & kForwardLater))
        n = 1.0;
    double s = 0.0;
    if (flags & kLeft)
        s -= 1.0;
    if (flags & kRight)
        s += 1.0;
    if (flags & kBothHeld) {
        n *= 0.2;
        s *= 0.2;
    }
    const double speed = (flags & kSlow) ? slowSpeed : (flags & kFast) ? fastSpeed : normalSpeed;
    // Forward is -Z, hence the minus: at speed 8 a step of 0.05 s gives -0.4, which in orbit
    // brings the camera 0.4 nearer to the pivot.
    const double along = 0.01 * wheelInput - speed * n * f;
    const double side = s * speed * f;
    if (flags & kFreeFlight) {
        rawPose.translation = rawPose.translation + z * float(along) + x * float(side);
    } else {
        distanceTarget += along;
        distanceSmooth = (1.0 - kDist) * distance + kDist * distanceTarget;
    }
}

void FreeCamera::computePose(double time, Pose& out, bool levelMovement)
{
    update(time, levelMovement);
    out = smoothPose;
    // In orbit smoothPose holds the pivot, and the camera stands behind it.
    if (!(flags & kFreeFlight))
        out.translation = out.translation + out.rotation.row[2] * float(distanceSmooth);
}

void FreeCamera::addLookDelta(float dx, float dy, double time)
{
    yawInput += dx;
    pitchInput += dy;
    if (dx != 0.0f || dy != 0.0f)
        lastInput = time;
}

void FreeCamera::addZoomDelta(float wheel, double time)
{
    const float speed = (flags & kSlow) ? slowSpeed : (flags & kFast) ? fastSpeed : normalSpeed;
    // The speed in force at the wheel event counts: a wheel of 100 at speed 8 adds 80, which
    // move() turns into 0.8 units.
    wheelInput += speed * wheel * 0.1f;
    if (wheel != 0.0f)
        lastInput = time;
}

void FreeCamera::setKeyState(uint32_t bit, bool pressed, double time)
{
    if (pressed == ((flags & bit) != 0))
        return;
    // Both are the states before this change, which the tests below depend on.
    const bool forward = (flags & kForward) != 0;
    const bool back = (flags & kBack) != 0;
    if (pressed && ((bit == kBack && forward) || (bit == kForward && back)))
        flags |= kBothHeld;
    if (!forward && !back)
        flags &= ~kBothHeld;
    // move() goes forward only with this bit set. If back is held when forward is pressed, the bit
    // stays clear and back wins; releasing back then sets it and the movement turns forward.
    if ((pressed && bit == kForward && !back) || (!pressed && bit == kBack && forward))
        flags |= kForwardLater;
    if (!pressed && bit == kForward)
        flags &= ~kForwardLater;
    flags = pressed ? (flags | bit) : (flags & ~bit);
    lastInput = time;
}

void FreeCamera::clearKeys()
{
    flags &= ~kKeyBits;
}

void FreeCamera::setTargetPose(const Pose& pose)
{
    targetPose = pose;
    // Dropping kInitialised makes the next update() rebuild heading, pitch and poses from the
    // target.
    flags = (flags & ~kInitialised) | kFreeFlight;
}

void FreeCamera::resetDefault()
{
    setTargetPose(identityPose());
}

void FreeCamera::resetAt(float distance, float height)
{
    resetDefault();
    Pose pose{};
    pose.rotation = Matrix3{{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
    pose.translation = Vector3{0.0f, height, -distance};
    setTargetPose(pose);
    // Lets smoothPose show the new place before the next update(). A distance of 5 and height of 2
    // put the camera at (0, 2, -5), looking along +Z.
    smoothPose = pose;
}

} // namespace qm
