#include "camera/FreeCamera.h"

namespace qm {

namespace {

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
    wheelInput += speed * wheel * 0.1f;
    if (wheel != 0.0f)
        lastInput = time;
}

void FreeCamera::setKeyState(uint32_t bit, bool pressed, double time)
{
    if (pressed == ((flags & bit) != 0))
        return;
    const bool forward = (flags & kForward) != 0;
    const bool back = (flags & kBack) != 0;
    if (pressed && ((bit == kBack && forward) || (bit == kForward && back)))
        flags |= kBothHeld;
    if (!forward && !back)
        flags &= ~kBothHeld;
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
    smoothPose = pose;
}

} // namespace qm
