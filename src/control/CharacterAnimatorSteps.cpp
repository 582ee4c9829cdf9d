// The character animator's per-frame update: its state machine.
#include "control/CharacterAnimator.h"
#include "control/Character.h"
#include "control/CharacterSettings.h"
#include "control/MovementEncoder.h"
#include "core/time/FrameTimeStep.h"
#include "model/Model.h"
#include "objects/ObjectHandle.h"
#include "pathfind/Grid.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

constexpr float kDegree = 0.017453292f;
constexpr float kSnapAngle = 0.08726647f;
constexpr float kDoneAngle = 0.0001f;

} // namespace

// The order matters: pathStep() may restart the state machine or change the end pose, readGoal()
// fetches that pose, steer() measures the way to it and runState() acts on it. A linked model
// skips all this, so its state and state time stand still.
bool CharacterAnimator::update(const FrameTimeStep& step)
{
    // A linked model plays what the model it hangs on plays.
    if (const uint32_t link = model_.link().target()) {
        const auto* other = dynamic_cast<const Model*>(resolveObjectHandle(link));
        if (other && other->controller() && animState_->state())
            other->controller()->getAnimationState(*animState_->state());
        animState_->update();
        return true;
    }
    pathStep(step);
    Steer s;
    s.own = model_.pose();
    s.end = s.own;
    if (state_ == IDLE || state_ == STOPPED || !readGoal(s.end)) {
        if (state_ == REAIM) {
            // A re-aim needs no route: it turns on the spot to the grid's end rotation, or keeps
            // its own when there is no grid.
            s.end.translation = s.own.translation;
        } else {
            if (state_ > BEGIN && state_ != DONE)
                routeLost();
            state_ = DONE;
            return true;
        }
    }
    s.running = controller_.isRun();
    if (target_ && target_->checkFollowDistance(s.own, s.running))
        controller_.setRunKey(s.running);
    if (state_ >= BEGIN)
        steer(s);
    animState_->set(AnimCtrlState::STANCE, controller_.isItem() ? 2 : controller_.isCrouch() ? 0 : 1);
    // A true answer has moved on along the chain, so the loop ends. With the facing right and no
    // action, ARRIVED, FACE, ACTION and FINISH all run in one update.
    while (runState(s, step)) {
    }
    if (state_ == DONE)
        return false;
    animState_->update();
    stateTime_ += step.game.step;
    return true;
}

// The route went while walking: the character stops in place rather than walking on.
void CharacterAnimator::routeLost()
{
    // Unlike stop(), this leaves the animation state enabled and the grid in place; update() sets
    // DONE itself.
    animState_->enable(true);
    setState(0, 0, 0);
    animState_->update();
}

// At the end of a route the direction becomes the end facing, since a way of zero length gives
// none. The straight-line branch does the same below distanceClose: with 0.1 left and the default
// 0.15 it steers by the end rotation. Height does not count in that distance.
void CharacterAnimator::steer(Steer& s)
{
    const float close = characterSettings().distanceClose;
    Grid* g = grid();
    if (g && (g->flags() & Grid::kHasPath)) {
        s.remaining = g->steer(s.own.translation);
        s.dir = s.remaining == 0.0f ? s.end.rotation.row[0] : g->movement();
    } else {
        const Vector3 to = s.end.translation - s.own.translation;
        s.dir = {to.x, 0.0f, to.z};
        s.remaining = length(s.dir);
        if (s.remaining < close)
            s.dir = s.end.rotation.row[0];
    }
    s.dir = normalize({s.dir.x, 0.0f, s.dir.z});
}

void CharacterAnimator::movingState(bool running)
{
    animState_->enable(true);
    setState(running ? 3 : 2, 1, 0);
}

void CharacterAnimator::turnModel(const Vector3& facing)
{
    model_.setDirection(facing);
}

bool CharacterAnimator::runState(Steer& s, const FrameTimeStep& step)
{
    const CharacterSettings& c = characterSettings();
    MovementEncoder& encoder = controller_.encoder();
    const double dt = step.game.step;
    Vector3 facing;
    switch (state_) {
    case BEGIN:
        encoder.clear();
        animState_->set(AnimCtrlState::ACTION, 0);
        // Too short to walk: with the default 0.25, a way of 0.2 skips to ARRIVED. The event is
        // posted here because the WALK step that otherwise posts it is passed over.
        if (s.remaining < c.distanceSkip) {
            post(ControllerEvents::BEFORE_MOVE_DONE, false);
            changeState(ARRIVED);
        } else {
            changeState(TURN);
        }
        return false;
    case TURN: return turnState(s, dt);
    case WALK:
        turnStep(s.dir, s.own.rotation.row[0], facing, s.running ? c.angularRun : c.angularWalk, dt);
        // WALK leaves the encoder's root motion as it is; within distanceNear, APPROACH takes over
        // in the same update and limits it.
        if (s.remaining > c.distanceNear) {
            movingState(s.running);
            turnModel(facing);
            return false;
        }
        post(ControllerEvents::BEFORE_MOVE_DONE, false);
        changeState(APPROACH);
        savedDirection_ = s.dir;
        return true;
    case APPROACH: {
        // Never further than the route goes: the root motion is cut to the remaining length.
        savedDirection_ = s.dir;
        const float stepLength = std::min(length(encoder.displacement), s.remaining);
        encoder.setDisplacement(savedDirection_ * stepLength);
        if (s.remaining > c.distanceClose) {
            turnStep(savedDirection_, s.own.rotation.row[0], facing, s.running ? c.angularRun : c.angularWalk, dt);
            turnModel(facing);
            movingState(s.running);
            return false;
        }
        // SLIDE blends from this point. Entering it zeroes stateTime_, so its step in this same
        // update has k = 0 and moves nothing.
        startPosition_ = s.own.translation;
        changeState(SLIDE);
        return true;
    }
    case SLIDE: {
        animState_->enable(true);
        setState(0, 0, 0);
        encoder.setDisplacement({});
        const float blend = animState_->blendTime();
        if (blend == 0.0f) {
            changeState(ARRIVED);
            return false;
        }
        // The step that reaches the blend time lands on the end point, not a step short.
        const float k = std::clamp(float(stateTime_) / blend, 0.0f, 1.0f);
        const Vector3 end{s.end.translation.x, s.own.translation.y, s.end.translation.z};
        const Vector3 p = end * k + startPosition_ * (1.0f - k);
        // At stateTime_ 0.05 of a 0.2 blend, p lies a quarter of the way along. The displacement
        // is taken from the current position, so what earlier steps fell short is made up.
        encoder.setDisplacement(p - s.own.translation);
        if (!(double(blend) > stateTime_))
            changeState(ARRIVED);
        return false;
    }
    case ARRIVED:
        encoder.clear();
        changeState(FACE);
        return true;
    case FACE:
    case REAIM: return faceState(s, dt);
    case ACTION: return actionState(s);
    case WAIT_ACTION: {
        // changeState() has already cut this length on leaving ACTION. If onActionDone() came at
        // 0.5 of a 2.0 action, 1.5 is left to wait; if it came after the full time, 0 is left and
        // FINISH is next.
        const float l = animState_->length();
        if (!(target_ && target_->getAction() != 0 && l != 0.0f && double(l) > stateTime_))
            changeState(FINISH);
        return false;
    }
    case FINISH:
        post(ControllerEvents::MOVE_DONE, false);
        // stop() ends in STOPPED, so DONE has to be set after it.
        stop();
        changeState(DONE);
        return false;
    default: return false;
    }
}

bool CharacterAnimator::turnState(Steer& s, double dt)
{
    const CharacterSettings& c = characterSettings();
    Vector3 facing;
    const float r = turnStep(s.dir, s.own.rotation.row[0], facing, s.running ? c.angularStayRun : c.angularStay, dt);
    controller_.encoder().clear();
    // The body turns only once the blend time has passed. With the default 30 degrees, WALK begins
    // when |r| is under about 0.52 and takes up the rest of the turn.
    if (double(animState_->blendTime()) < stateTime_)
        turnModel(facing);
    animState_->enable(true);
    if (std::fabs(r) < c.firstAnglePrecision * kDegree) {
        changeState(WALK);
        return true;
    }
    setState(1, r > 0.0f ? 3 : 4, 0);
    return false;
}

// Serves both FACE and REAIM. turnStep() gives the angle from before the turn, so the step that
// closes the gap is not yet done; a later update has to measure r near 0 before ACTION begins.
bool CharacterAnimator::faceState(Steer& s, double dt)
{
    const CharacterSettings& c = characterSettings();
    controller_.encoder().clear();
    Vector3 facing;
    const float r =
        turnStep(s.end.rotation.row[0], s.own.rotation.row[0], facing, s.running ? c.angularStayRun : c.angularStay, dt);
    const bool done = std::fabs(r) < kDoneAngle;
    animState_->enable(true);
    animState_->set(AnimCtrlState::ACTION, 0);
    animState_->set(AnimCtrlState::MOVEMENT, done ? 0 : 1);
    if (std::fabs(r) < kSnapAngle) {
        turnModel(facing);
    } else {
        animState_->set(AnimCtrlState::DIRECTION, r > 0.0f ? 3 : 4);
        if (double(animState_->blendTime()) < stateTime_)
            turnModel(facing);
    }
    if (!done)
        return false;
    changeState(ACTION);
    return true;
}

bool CharacterAnimator::actionState(Steer& s)
{
    controller_.encoder().clear();
    turnModel(s.end.rotation.row[0]);
    const int32_t action = target_ ? target_->getAction() : 0;
    animState_->enable(true);
    setState(0, 0, action);
    if (action == 0) {
        changeState(FINISH);
        return true;
    }
    // Length 0 gives no time to wait for, so the state then stays until onActionDone() is called
    // from elsewhere.
    const float l = animState_->length();
    if (l != 0.0f && double(l) < stateTime_)
        onActionDone();
    return false;
}

} // namespace qm
