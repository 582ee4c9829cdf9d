/*
 * Takes a character's commands, keeps the route and end pose it steers by, and saves and restores
 * the whole. go() swaps the target and picks the starting state; pathStep() then makes a grid on
 * demand, asks the target for a goal and hands it to routeTo(). The grid is held by id and looked
 * up on each use, so one that is gone reads as null. changeState() keeps the state time and the
 * animation length in step.
 */
#include "control/CharacterAnimator.h"

#include "control/AnimationStateNames.h"
#include "control/AnimatorRecord.h"
#include "control/Character.h"
#include "control/CharacterWorld.h"
#include "control/ControllerTargetFollow.h"
#include "control/ControllerTargetWaypoint.h"
#include "core/log/Log.h"
#include "core/time/FrameTimeStep.h"
#include "model/Model.h"
#include "objects/GameObjectKind.h"
#include "objects/ObjectHandle.h"
#include "pathfind/Grid.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

constexpr float kPi = 3.14159265f;

// Angle about the vertical: 0 looks along -z and +x is a quarter turn, so (1, -1) gives about
// 0.785. turnStep() goes back with (sin h, -cos h); both must keep this convention.
float heading(float x, float z)
{
    float h = z == 0.0f ? (x < 0.0f ? -1.57075f : 1.57075f) : -std::atan2(-x, -z);
    if (h > 3.1415f)
        h -= 6.283f;
    else if (h < -3.1415f)
        h += 6.283f;
    return h;
}

} // namespace

CharacterAnimator::CharacterAnimator(Model& model, Character& controller)
    : model_(model), controller_(controller), animState_(std::make_unique<ControlAnimState>(model))
{
}

CharacterAnimator::~CharacterAnimator() = default;

Grid* CharacterAnimator::resolveGrid(uint32_t id)
{
    GameObject* object = id ? resolveObjectHandle(id) : nullptr;
    return object && object->kind() == GO_GRID ? static_cast<Grid*>(object) : nullptr;
}

void CharacterAnimator::changeState(int32_t state)
{
    // The elapsed time comes off before stateTime_ is cleared: a length of 2.0 after 0.5 in the
    // state becomes 1.5. It stops at 0, which the timed states read as no length.
    animState_->setLength(std::max(0.0f, animState_->length() - float(stateTime_)));
    if (state != state_)
        stateTime_ = 0.0;
    state_ = state;
}

// A command given while walking goes on walking, one given while turning goes on turning.
void CharacterAnimator::beginRule()
{
    changeState(state_ == WALK || state_ == APPROACH ? WALK : state_ == TURN ? TURN : BEGIN);
}

bool CharacterAnimator::go(int32_t kind, const char* text, float followDistance, float runDistance)
{
    // Read before the reset below: GO_STAY plays the stop only for a character that had a target
    // and was past STOPPED.
    const bool hadTarget = target_ != nullptr;
    target_.reset();
    gridTried_ = false;
    if (characterWorld().animatorLog())
        Log::info("Controller[%s]: go to [%s]", model_.displayName(), text ? text : "none");
    switch (kind) {
    case GO_STAY:
        if (state_ > STOPPED && hadTarget)
            stop();
        changeState(STOPPED);
        releaseGrid();
        return true;
    case GO_WAYPOINT:
        target_ = std::make_unique<ControllerTarget_WAYPOINT>(text ? text : "");
        // A waypoint drops the old grid, so pathStep() asks for a fresh one; GO_FOLLOW keeps the
        // grid it has.
        releaseGrid();
        beginRule();
        return true;
    case GO_FOLLOW:
        target_ = std::make_unique<ControllerTarget_FOLLOW>(text ? text : "", followDistance, runDistance);
        beginRule();
        return true;
    default: return Log::error("Invalid character animation go() function call.");
    }
}

void CharacterAnimator::setState(int32_t movement, int32_t direction, int32_t action)
{
    animState_->set(AnimCtrlState::ACTION, action);
    animState_->set(AnimCtrlState::MOVEMENT, movement);
    animState_->set(AnimCtrlState::DIRECTION, direction);
}

void CharacterAnimator::stop()
{
    if (state_ > STOPPED) {
        animState_->enable(true);
        setState(0, 0, 0);
        // The standing values go through one update while still enabled, because
        // CharacterAnimator::update() returns before its own animation update once the state is
        // DONE.
        animState_->update();
        animState_->enable(false);
    }
    changeState(STOPPED);
    releaseGrid();
}

void CharacterAnimator::releaseGrid()
{
    if (grid())
        characterWorld().deleteGrid(gridId_);
    gridId_ = 0;
}

bool CharacterAnimator::readGoal(Pose& end)
{
    Grid* g = grid();
    if (!target_ || !g)
        return false;
    end = g->endPose();
    if (g->pathPoints().empty() && !g->pathCells().empty())
        g->buildPathPoints();
    return !g->pathPoints().empty();
}

bool CharacterAnimator::eye(Pose& out) const
{
    if (state_ == IDLE || !target_ || animState_->value(AnimCtrlState::MOVEMENT) == 0)
        return false;
    out = model_.pose();
    const Vector3 f = normalize({out.rotation.row[0].x, 0.0f, out.rotation.row[0].z});
    const Grid* g = grid();
    // The eye moves one unit ahead along the route's heading. A heading that points backwards
    // gives way to the facing: facing (0, 0, -1) and heading (0, 0, 1) have dot -1, so h becomes
    // f.
    Vector3 h = g ? normalize({g->head().x, 0.0f, g->head().z}) : f;
    if (dot(f, h) < 0.0f)
        h = f;
    out.translation = out.translation + h;
    return true;
}

void CharacterAnimator::teardown()
{
    releaseGrid();
    if (state_ > STOPPED)
        stop();
    target_.reset();
    changeState(IDLE);
}

bool CharacterAnimator::onActionDone()
{
    // Leaving ACTION below makes a second call answer false, so the event goes out once per
    // action.
    if (state_ != ACTION)
        return false;
    post(ControllerEvents::ACTION_DONE, true);
    changeState(WAIT_ACTION);
    return true;
}

void CharacterAnimator::post(int32_t event, bool withAction)
{
    std::vector<std::string> args{model_.displayName()};
    if (withAction) {
        args.emplace_back(target_ ? target_->getName() : "none");
        args.emplace_back(AnimationStateNames::action(target_ ? target_->getAction() : 0));
    }
    const char* label =
        event == ControllerEvents::MOVE_DONE ? "CharacterAnimator.onFinished" : "CharacterAnimator.onBeforeFinish";
    controller_.events().post(model_, ControllerEvents::Event(event), label, args);
}

float CharacterAnimator::turnStep(const Vector3& desired, const Vector3& facing, Vector3& out, float angularSpeed,
                                  double step)
{
    const Vector3 d = normalize({desired.x, 0.0f, desired.z});
    if (std::isnan(d.x) || std::isnan(d.z) || (d.x == 0.0f && d.z == 0.0f)) {
        out = facing;
        return 0.0f;
    }
    const Vector3 f = normalize({facing.x, 0.0f, facing.z});
    const float c = heading(f.x, f.z);
    // From heading 3.0 to a desired -3.0, r starts at -6.0 and becomes 0.283, the short way. At
    // speed 5 and step 0.02 the turn is cut to 0.1, yet 0.283 is returned: callers see the angle
    // from before this step.
    float r = heading(d.x, d.z) - c;
    if (r > kPi)
        r -= 2.0f * kPi;
    if (r < -kPi)
        r += 2.0f * kPi;
    const float limit = angularSpeed * float(step);
    const float turn = std::clamp(r, -limit, limit);
    out = normalize({std::sin(c + turn), 0.0f, -std::cos(c + turn)});
    return r;
}

// A follower's goal cell joins the scene's trail.
bool CharacterAnimator::routeTo(const Pose& goal, const Pose& own, const FrameTimeStep& step)
{
    // Needs a target and a live grid, which pathStep() has checked. Cell 0 means no cell; when no
    // path is found the end pose and the state are not touched.
    Grid* g = grid();
    const uint32_t from = g->cellAt(own.translation);
    const uint32_t to = from ? g->cellNear(own.translation, goal.translation) : 0;
    if (!from || !to || !g->findPath(from, to, 50.0f))
        return false;
    g->setEndPose(goal);
    beginRule();
    if (target_->getType() == ControllerTarget::FOLLOW) {
        Vector3 cell;
        g->cellPosition(to, cell);
        characterWorld().addTrailPoint(model_, cell, step.game.time);
    }
    return true;
}

void CharacterAnimator::pathStep(const FrameTimeStep& step)
{
    if (!target_)
        return;
    if (!grid() && !gridTried_) {
        gridTried_ = true;
        gridId_ = characterWorld().createGrid(model_);
    }
    Grid* g = grid();
    if (!g)
        return;
    const Pose own = model_.pose();
    Pose current = g->endPose();
    if (g->pathPoints().empty() && !g->pathCells().empty())
        g->buildPathPoints();
    if (g->pathPoints().empty())
        current = own;
    // False from TURN to SLIDE, while the character is on its way.
    const bool refresh = state_ <= BEGIN || state_ >= ARRIVED;
    Pose goal = current;
    bool force = state_ == REAIM;
    if (target_->computeGoal(step, goal, own, current, refresh) && routeTo(goal, own, step))
        force = false;
    // Read again, since routeTo() may have replaced the end pose.
    Pose end = g->endPose();
    if (target_->aim(end, own, force)) {
        g->setEndRotation(end.rotation);
        // DONE becomes REAIM so that a finished character turns in place; other states keep their
        // number and their stateTime_.
        changeState(state_ == DONE ? REAIM : state_);
    }
}

int32_t CharacterAnimator::write(DataStream& stream) const
{
    return writeAnimatorRecord(stream, state_, flags_, target_.get(), stateTime_, gridId_, savedDirection_, *animState_);
}

int32_t CharacterAnimator::read(DataStream& stream)
{
    // The old grid and target go first, so after a failed read the animator stays IDLE without a
    // target.
    teardown();
    AnimatorRecord record;
    const int32_t size = readAnimatorRecord(stream, record, *animState_);
    if (size < 0)
        return -1;
    // Assigned directly: changeState() would cut the length just loaded and clear the state time.
    state_ = record.state;
    flags_ = record.flags;
    target_ = std::move(record.target);
    stateTime_ = record.stateTime;
    gridId_ = record.gridId;
    savedDirection_ = record.extra;
    gridTried_ = false;
    return size;
}

} // namespace qm
