/*
 * Steers a boat model to a target through a state machine: turn towards the path, drive, slow down
 * near the end, face the final heading, play the target's action and report the finish. Each
 * update first refreshes the goal and path on a grid, then works out a horizontal direction and
 * remaining distance, and lets the current state turn these into forces and animation values. go()
 * sets the target and starts the run; the target stays after the finish, so a moved goal can start
 * the boat again. The code compares states by order, so their numeric sequence matters.
 */
#include "control/BoatAnimator.h"

#include "control/AnimationStateNames.h"
#include "control/AnimatorRecord.h"
#include "control/BoatControl.h"
#include "control/BoatDrive.h"
#include "control/CharacterAnimator.h"
#include "control/CharacterWorld.h"
#include "control/ControllerTargetFollow.h"
#include "control/ControllerTargetWaypoint.h"
#include "core/log/Log.h"
#include "core/time/FrameTimeStep.h"
#include "model/Model.h"
#include "pathfind/Grid.h"

#include <cmath>

namespace qm {

namespace {

constexpr float kDegree = 0.017453292f;
constexpr float kDoneAngle = 0.0001f;
// Goals are looked up half a unit up: a hull sits low on its cells.
constexpr float kRaise = 0.5f;

} // namespace

BoatAnimator::BoatAnimator(Model& model, BoatControl& controller)
    : model_(model), controller_(controller), animState_(std::make_unique<ControlAnimState>(model)),
      settings_(readBoatSettings())
{
}

BoatAnimator::~BoatAnimator() = default;

// The grid is kept by id and looked up on each call, so callers have to check for null.
Grid* BoatAnimator::grid() const
{
    return CharacterAnimator::resolveGrid(gridId_);
}

// The clock restarts only on a real change; setting the current state again keeps its time, which
// faceState() compares with the animation's blend time.
void BoatAnimator::changeState(int32_t state)
{
    if (state != state_)
        stateTime_ = 0.0;
    state_ = state;
}

// A boat already turning stays in TURN with its clock running, so a replanned path does not
// restart the turn; from other states the run starts over at BEGIN.
void BoatAnimator::beginRule()
{
    changeState(state_ == TURN ? TURN : BEGIN);
}

bool BoatAnimator::go(int32_t kind, const char* text, float followDistance, float runDistance)
{
    // The old target goes before the kind is checked, so an unsupported kind also leaves the
    // animator without one. Clearing gridTried_ allows one new attempt at creating a grid.
    target_.reset();
    gridTried_ = false;
    if (characterWorld().animatorLog())
        Log::info("Controller[%s]: go to [%s]", model_.displayName(), text ? text : "none");
    if (kind == 1)
        target_ = std::make_unique<ControllerTarget_WAYPOINT>(text ? text : "");
    else if (kind == 4)
        target_ = std::make_unique<ControllerTarget_FOLLOW>(text ? text : "", followDistance, runDistance);
    else
        return Log::error("Invalid character animation go() function call.");
    beginRule();
    return true;
}

void BoatAnimator::setState(int32_t movement, int32_t direction, int32_t action)
{
    animState_->set(AnimCtrlState::ACTION, action);
    animState_->set(AnimCtrlState::MOVEMENT, movement);
    animState_->set(AnimCtrlState::DIRECTION, direction);
}

void BoatAnimator::stop()
{
    // The neutral values go through one update before the animation is switched off. States up to
    // STOPPED skip this.
    if (state_ > STOPPED) {
        animState_->enable(true);
        setState(0, 0, 0);
        animState_->update();
        animState_->enable(false);
    }
    changeState(STOPPED);
}

void BoatAnimator::releaseGrid()
{
    if (grid())
        characterWorld().deleteGrid(gridId_);
    gridId_ = 0;
}

// stop() has to run before the change to IDLE, because it looks at the current state to decide
// whether the animation needs resetting.
void BoatAnimator::teardown()
{
    releaseGrid();
    if (state_ > STOPPED)
        stop();
    target_.reset();
    changeState(IDLE);
}

bool BoatAnimator::onActionDone()
{
    // A report that comes outside ACTION is ignored, so a second one cannot post the event or
    // finish the run again.
    if (state_ != ACTION)
        return false;
    post(2, true);
    changeState(FINISH);
    return true;
}

bool BoatAnimator::eye(Pose& out) const
{
    if (state_ == IDLE || !target_ || animState_->value(AnimCtrlState::MOVEMENT) == 0)
        return false;
    out = model_.pose();
    const Vector3 f = normalize({out.rotation.row[0].x, 0.0f, out.rotation.row[0].z});
    const Grid* g = grid();
    Vector3 h = g ? normalize({g->head().x, 0.0f, g->head().z}) : f;
    // A path heading that points behind the boat is replaced by its own forward: with forward (1,
    // 0, 0) and head (-0.6, 0, 0.8) the dot product is -0.6, so the point lies one unit straight
    // ahead.
    if (dot(f, h) < 0.0f)
        h = f;
    out.translation = out.translation + h;
    return true;
}

void BoatAnimator::post(int32_t event, bool withAction)
{
    std::vector<std::string> args{model_.displayName()};
    if (withAction) {
        args.emplace_back(target_ ? target_->getName() : "none");
        args.emplace_back(AnimationStateNames::action(target_ ? target_->getAction() : 0));
    }
    const char* label = event == 0 ? "BoatAnimator.onFinished" : "BoatAnimator.onBeforeFinish";
    controller_.events().post(model_, ControllerEvents::Event(event), label, args);
}

void BoatAnimator::pathStep(const FrameTimeStep& step)
{
    if (!target_)
        return;
    // Creation is tried once per target, so a failure is not repeated every frame.
    if (!grid() && !gridTried_) {
        gridTried_ = true;
        gridId_ = characterWorld().createGrid(model_);
    }
    Grid* g = grid();
    if (!g)
        return;
    const Pose own = model_.pose();
    const Pose current = g->endPose();
    // False only strictly between BEGIN and ARRIVED, while the boat is under way.
    const bool refresh = state_ <= BEGIN || state_ >= ARRIVED;
    Pose goal = current;
    bool force = state_ == REAIM;
    if (target_->computeGoal(step, goal, own, current, refresh)) {
        const Vector3 from = own.translation + Vector3{0.0f, kRaise, 0.0f};
        goal.translation = goal.translation + Vector3{0.0f, kRaise, 0.0f};
        // Cell 0 means none was found. The stored end pose changes only once a path exists, so a
        // failed search leaves the previous route in place.
        const uint32_t a = g->cellAt(from);
        const uint32_t b = a ? g->cellNear(from, goal.translation) : 0;
        if (a && b && g->findPath(a, b, 50.0f)) {
            g->setEndPose(goal);
            beginRule();
            force = false;
        }
    }
    Pose end = g->endPose();
    // Only the rotation is taken over here, without a new path. A finished boat goes to REAIM and
    // turns on the spot within this same update.
    if (target_->aim(end, own, force)) {
        g->setEndRotation(end.rotation);
        if (state_ == DONE)
            changeState(REAIM);
    }
}

bool BoatAnimator::update(const FrameTimeStep& step)
{
    pathStep(step);
    Steer s;
    // Without a target the end is the model's own pose, so facing it needs no turn.
    s.end = model_.pose();
    if (state_ >= BEGIN && target_) {
        if (Grid* g = grid()) {
            s.end = g->endPose();
            if (g->pathPoints().empty() && !g->pathCells().empty())
                g->buildPathPoints();
        }
        steer(s);
    }
    animState_->set(AnimCtrlState::STANCE, 1);
    if (state_ == IDLE) {
        animState_->enable(false);
        return true;
    }
    // The update that enters DONE still returns true; false comes from the next one, unless
    // pathStep() has restarted the run.
    if (state_ == DONE)
        return false;
    runState(s, step);
    // The step is added after the state has run, so a state entered in this update already carries
    // one step when it first runs.
    if (state_ != IDLE && state_ != DONE)
        stateTime_ += step.game.step;
    return true;
}

void BoatAnimator::steer(Steer& s)
{
    const Pose& own = model_.pose();
    Grid* g = grid();
    if (g && (g->flags() & Grid::kHasPath)) {
        s.remaining = g->steer(own.translation);
        s.dir = g->movement();
    } else {
        // Without a path the boat heads straight for the end, ignoring height: an offset of (3, 5,
        // 4) gives a distance of 5 and the direction (0.6, 0, 0.8). Very close in, the offset
        // gives no useful heading, so the end's forward axis is used.
        const Vector3 to = s.end.translation - own.translation;
        s.dir = {to.x, 0.0f, to.z};
        s.remaining = length(s.dir);
        if (s.remaining < settings_.distanceClose)
            s.dir = s.end.rotation.row[0];
    }
    s.dir = normalize({s.dir.x, 0.0f, s.dir.z});
}

void BoatAnimator::drive(Steer& s, float power, const FrameTimeStep& step)
{
    animState_->enable(true);
    // Movement 3 is "run" and 2 "walk", direction 1 is "fw".
    setState(controller_.isRun() ? 3 : 2, 1, 0);
    controller_.drive().setForce(s.dir * power, step);
}

void BoatAnimator::runState(Steer& s, const FrameTimeStep& step)
{
    BoatDrive& d = controller_.drive();
    // At most one stage is handled per update. A short trip passes through BEGIN, ARRIVED, FACE,
    // ACTION and FINISH in separate updates.
    switch (state_) {
    case STOPPED:
        d.clear();
        animState_->enable(false);
        return;
    case BEGIN:
        d.clear();
        animState_->set(AnimCtrlState::ACTION, 0);
        // A goal this near skips turning and driving, so event 1 is posted here instead of at the
        // end of the turn.
        if (s.remaining < settings_.distanceSkip) {
            post(1, false);
            changeState(ARRIVED);
        } else {
            changeState(TURN);
        }
        return;
    case TURN: return turnState(s, step);
    case DRIVE:
        if (s.remaining > settings_.distanceNear)
            drive(s, settings_.swimPower, step);
        else
            changeState(DRIVE_NEAR);
        return;
    // There is no way back to DRIVE from here; a boat that drifts off continues at the reduced
    // power until a new path restarts the run.
    case DRIVE_NEAR:
        if (s.remaining > settings_.distanceClose)
            drive(s, settings_.swimNearPower * settings_.swimPower, step);
        else
            changeState(ARRIVED);
        return;
    case ARRIVED:
        d.clear();
        changeState(FACE);
        return;
    case FACE:
    case REAIM: return faceState(s, step);
    case ACTION: {
        d.clear();
        // Facing ends within a tiny tolerance, and this sets the exact final heading.
        model_.setDirection(s.end.rotation.row[0]);
        const int32_t action = target_ ? target_->getAction() : 0;
        animState_->enable(true);
        setState(0, 0, action);
        if (action == 0) {
            changeState(FINISH);
            return;
        }
        // The length is held against the frame step, not the state time.
        const float l = animState_->length();
        // A length of 0 does not end the action here; it then waits for onActionDone() to be
        // called from outside.
        if (l != 0.0f && double(l) < step.game.step)
            onActionDone();
        return;
    }
    case FINISH:
        animState_->enable(true);
        setState(0, 0, 0);
        post(0, false);
        // stop() resets the animation and leaves STOPPED, so DONE has to be set after it.
        stop();
        changeState(DONE);
        return;
    default: return;
    }
}

void BoatAnimator::turnState(Steer& s, const FrameTimeStep& step)
{
    Vector3 facing;
    const float r = CharacterAnimator::turnStep(s.dir, model_.pose().rotation.row[0], facing, 1.0f, step.game.step);
    BoatDrive& d = controller_.drive();
    d.clear();
    d.setTurn({0.0f, settings_.stayTorquePower, 0.0f}, step);
    animState_->enable(true);
    // The precision is in degrees and the angle in radians: a setting of 5 lets the boat drive off
    // once it is within about 0.087.
    if (std::fabs(r) < settings_.firstAnglePrecision * kDegree) {
        post(1, false);
        changeState(DRIVE);
        return;
    }
    setState(1, r > 0.0f ? 3 : 4, 0);
}

void BoatAnimator::faceState(Steer& s, const FrameTimeStep& step)
{
    BoatDrive& d = controller_.drive();
    d.clear();
    Vector3 facing;
    const float r =
        CharacterAnimator::turnStep(s.end.rotation.row[0], model_.pose().rotation.row[0], facing, 1.0f, step.game.step);
    const bool done = std::fabs(r) < kDoneAngle;
    // The two factors convert degrees to radians, so a setting of 2 gives about 0.035.
    const bool close = std::fabs(r) < settings_.finalAnglePrecision * 3.14159265f * 0.0055555557f;
    animState_->enable(true);
    animState_->set(AnimCtrlState::ACTION, 0);
    animState_->set(AnimCtrlState::MOVEMENT, done ? 0 : 1);
    const Vector3 torque{0.0f, settings_.stayTorquePower, 0.0f};
    if (close) {
        d.setTurn(torque, step);
    } else {
        animState_->set(AnimCtrlState::DIRECTION, r > 0.0f ? 3 : 4);
        // Outside the close range the torque waits until the turning animation has blended in:
        // with a blend time of 0.3 nothing turns the boat at a state time of 0.2.
        if (double(animState_->blendTime()) < stateTime_)
            d.setTurn(torque, step);
    }
    if (done)
        changeState(ACTION);
}

int32_t BoatAnimator::write(DataStream& stream) const
{
    return writeAnimatorRecord(stream, state_, flags_, target_.get(), stateTime_, gridId_, reserved_, *animState_);
}

int32_t BoatAnimator::read(DataStream& stream)
{
    // The old grid and target are released before the saved ids replace them. If reading then
    // fails, the animator stays IDLE without a target.
    teardown();
    AnimatorRecord record;
    const int32_t size = readAnimatorRecord(stream, record, *animState_);
    if (size < 0)
        return -1;
    state_ = record.state;
    flags_ = record.flags;
    target_ = std::move(record.target);
    stateTime_ = record.stateTime;
    gridId_ = record.gridId;
    reserved_ = record.extra;
    gridTried_ = false;
    return size;
}

} // namespace qm
