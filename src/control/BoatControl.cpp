/*
 * Joins a boat's keys and commands to its animator and its drive. Keys become direction and
 * movement values in the animation state, which the animator owns and the drive reads back to
 * choose a push or a turn. Commands go straight to the animator, and their handler names in
 * events_ are cleared afterwards. Each update runs the animator first, then the drive, then the
 * animation state.
 */
#include "control/BoatControl.h"

#include "control/AnimationStateNames.h"
#include "control/BoatAnimator.h"
#include "control/BoatDrive.h"
#include "core/log/Log.h"
#include "model/Model.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace qm {

BoatControl::BoatControl(Model& model) : MoverController(model)
{
    speeds_[0] = 2.0f;
    speeds_[2] = 2.0f;
    drive_ = std::make_unique<BoatDrive>(*this);
    // The animator has to exist before updateDirection() below, because animState() reaches the
    // state through animator_.
    animator_ = std::make_unique<BoatAnimator>(model, *this);
    clearMoveFlags();
    directions_ = 0;
    updateDirection();
}

BoatControl::~BoatControl()
{
    if (animator_->state() > BoatAnimator::STOPPED && animator_->target()) {
        Log::error("Stop boat [%s] target before destructor call", model().displayName());
        animator_->stop();
    }
    animator_->teardown();
    animator_.reset();
    drive_.reset();
}

ControlAnimState& BoatControl::animState() const
{
    return animator_->animState();
}

bool BoatControl::update(const FrameTimeStep& step)
{
    animator_->update(step);
    // While the model's link has a target, the drive does not push the body. The animator still
    // runs, and because it runs first, motion it adds goes out in the same update.
    if (!model().link().target())
        drive_->apply(step);
    animState().enable(true);
    animState().update();
    return true;
}

void BoatControl::addMotion(const Vector3& world, const float rotation[4])
{
    drive_->add(world, rotation);
}

void BoatControl::updateDirection()
{
    const bool fw = directions_ & FORWARD_ACTIVE;
    const bool bk = directions_ & BACK_ACTIVE;
    const bool lt = directions_ & LEFT_ACTIVE;
    const bool rt = directions_ & RIGHT_ACTIVE;
    ControlAnimState& s = animState();
    // Opposite keys cancel, and driving wins over turning: forward with left gives direction 1 and
    // movement 2, and the left key is ignored. Turning alone gives movement 1 and leaves MOVING
    // cleared.
    if (fw != bk) {
        keys_ |= MOVING;
        s.set(AnimCtrlState::DIRECTION, fw ? 1 : 2);
        s.set(AnimCtrlState::MOVEMENT, 2);
        return;
    }
    keys_ &= ~MOVING;
    if (lt != rt) {
        s.set(AnimCtrlState::DIRECTION, rt ? 3 : 4);
        s.set(AnimCtrlState::MOVEMENT, 1);
        return;
    }
    s.set(AnimCtrlState::DIRECTION, 0);
    s.set(AnimCtrlState::MOVEMENT, 0);
}

void BoatControl::setRun(bool on)
{
    setRunKey(on);
    setForwardActive();
    updateDirection();
}

void BoatControl::flipRun()
{
    keys_ ^= ALWAYS_RUN;
    setForwardActive();
    updateDirection();
}

float BoatControl::getEyeHeight() const
{
    // A negative height means not read yet. The raw model value is cached and scaled on return, so
    // 2.0 gives 1.86.
    if (eyeHeight_ < 0.0f)
        eyeHeight_ = model().getEyeHeight();
    return eyeHeight_ * 0.93f;
}

Vector3 BoatControl::moveDirection() const
{
    return stepDirection(orientation_, animState().value(AnimCtrlState::DIRECTION));
}

void BoatControl::stop()
{
    animator_->stop();
    // Forces IDLE whatever state the animator's stop() leaves; cancelMove() does not do this.
    animator_->changeState(BoatAnimator::IDLE);
}

void BoatControl::cancelMove()
{
    if (animator_->state() > BoatAnimator::STOPPED && animator_->target())
        animator_->stop();
}

bool BoatControl::isMoving() const
{
    return animator_->state() != BoatAnimator::IDLE && animator_->target();
}

bool BoatControl::onAnimationEvent(const char* code)
{
    // A null code becomes an empty name, and a name is cut to 127 characters before the lookup. An
    // unknown action returns false without reaching the animator.
    std::string name(code ? code : "");
    name.resize(std::min<size_t>(name.size(), 127));
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return AnimationStateNames::findAction(name.c_str()) >= 0 && animator_->onActionDone();
}

bool BoatControl::getEye(Pose& out) const
{
    return animator_->eye(out);
}

bool BoatControl::stay()
{
    animator_->stop();
    events_.clear();
    return true;
}

bool BoatControl::go2waypoint(const char* waypoints)
{
    const bool ok = animator_->go(1, waypoints, 0.0f, 0.0f);
    // Cleared after go() and whether or not it succeeded, so the earlier names are still in place
    // while go() runs.
    events_.clear();
    return ok;
}

bool BoatControl::follow2model(const char* objectName, float followDistance, float runDistance)
{
    const bool ok = animator_->go(4, objectName, followDistance, runDistance);
    events_.clear();
    return ok;
}

} // namespace qm
