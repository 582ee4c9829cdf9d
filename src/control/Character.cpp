/*
 * Turns a walking model's keys and commands into animation state values, a step direction and a
 * speed. Key flags are reduced to one direction index from 0 to 8, which is stored in the
 * animation state and read back by currentSpeed() and moveDirection(). Commands go to the
 * animator, while motion passed to addMotion() gathers in the encoder, which is applied after the
 * animator in each update.
 */
#include "control/Character.h"

#include "control/AnimationStateNames.h"
#include "control/CharacterAnimator.h"
#include "control/MovementEncoder.h"
#include "core/log/Log.h"
#include "model/Model.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace qm {

namespace {

// Pairs of forward and side speed, in the order plain, crouching, running, running while crouched.
// currentSpeed() computes the index from this layout.
constexpr float kDefaultSpeeds[ModelController::kSpeedSlots] = {2.5f, 0.4f, 2.5f, 0.4f, 5.0f, 0.8f, 5.0f, 0.8f};

// Facing and side weights of each direction.
constexpr float kWeights[9][2] = {{0, 0},           {1, 0},          {-1, 0},          {0, -1},         {0, 1},
                                  {0.707f, -0.707f}, {0.707f, 0.707f}, {-0.707f, -0.707f}, {-0.707f, 0.707f}};

} // namespace

// Opposite flags cancel first, so forward, left and right together count as forward alone. Indexes
// 1 to 4 are forward, back, left and right; 5 to 8 are the diagonals. Back with right has along 2
// and side 2, which gives 3 + 4 + 2 - 1 = 8. The result indexes kWeights, so both must keep the
// same order.
int32_t characterDirection(uint32_t directions)
{
    const bool fw = directions & MoverController::FORWARD_ACTIVE;
    const bool bk = directions & MoverController::BACK_ACTIVE;
    const bool lt = directions & MoverController::LEFT_ACTIVE;
    const bool rt = directions & MoverController::RIGHT_ACTIVE;
    const int32_t along = fw == bk ? 0 : (fw ? 1 : 2);
    const int32_t side = lt == rt ? 0 : (lt ? 1 : 2);
    if (along == 0)
        return side == 0 ? 0 : 2 + side;
    if (side == 0)
        return along;
    return 3 + 2 * along + side - 1;
}

Character::Character(Model& model) : MoverController(model)
{
    std::copy(std::begin(kDefaultSpeeds), std::end(kDefaultSpeeds), speeds_);
    encoder_ = std::make_unique<MovementEncoder>(*this);
    // Must come before updateDirection(), which writes to the animation state held by the
    // animator.
    animator_ = std::make_unique<CharacterAnimator>(model, *this);
    clearMoveFlags();
    directions_ = 0;
    updateDirection();
}

Character::~Character()
{
    // Only a command under way is stopped: a done one (state 11) keeps its target but no
    // longer moves, and every character that was ever updated ends in that state.
    const int32_t state = animator_->state();
    if (state > CharacterAnimator::STOPPED && state != CharacterAnimator::DONE && animator_->target()) {
        Log::error("Stop character [%s] target before destructor call", model().displayName());
        animator_->stop();
    }
    encoder_.reset();
    animator_->teardown();
    animator_.reset();
}

ControlAnimState& Character::animState() const
{
    return animator_->animState();
}

bool Character::update(const FrameTimeStep& step)
{
    animator_->update(step);
    // The encoder is not applied while the model's link has a target, though the animator still
    // runs.
    if (!model().link().target())
        encoder_->apply(step);
    return true;
}

void Character::addMotion(const Vector3& world, const float rotation[4])
{
    encoder_->add(world, rotation);
}

void Character::updateDirection()
{
    const int32_t direction = characterDirection(directions_);
    ControlAnimState& s = animState();
    s.set(AnimCtrlState::DIRECTION, direction);
    // MOVING mirrors the direction: set for any index but 0, so cancelling keys count as standing
    // still.
    keys_ = direction != 0 ? keys_ | MOVING : keys_ & ~MOVING;
    s.update();
}

void Character::runChanged()
{
    setForwardActive();
    const int32_t movement = (keys_ & MOVING) ? (isRun() ? 3 : 2) : 0;
    // Set before updateDirection(), which ends with the state's update(), so the movement value is
    // already in place when that runs.
    animState().set(AnimCtrlState::MOVEMENT, movement);
    updateDirection();
}

void Character::setRun(bool on)
{
    // An unchanged run key returns early and leaves the animation state alone.
    if (((keys_ & RUN_KEY) != 0) == on)
        return;
    setRunKey(on);
    runChanged();
}

void Character::flipRun()
{
    keys_ ^= ALWAYS_RUN;
    runChanged();
}

float Character::getEyeHeight() const
{
    if (eyeHeight_ < 0.0f)
        eyeHeight_ = model().getEyeHeight();
    // The cached height is the unscaled one, so a change of stance needs no new read: 2.0 gives
    // 1.1 crouching and 1.86 standing.
    return eyeHeight_ * (isCrouch() ? 0.55f : 0.93f);
}

float Character::currentSpeed() const
{
    if (!(keys_ & MOVING))
        return 0.0f;
    // Crouching adds 2 and running adds 4, so running upright picks slots 4 and 5.
    const int32_t pair = 2 * int32_t(isCrouch()) + 4 * int32_t(isRun());
    const float forward = speeds_[pair];
    const float side = speeds_[pair + 1];
    switch (animState().value(AnimCtrlState::DIRECTION)) {
    case 1:
    case 2: return forward;
    case 3:
    case 4: return side;
    case 5:
    case 6:
    case 7:
    // Diagonals blend both speeds, leaning towards the slower side step: with the default walking
    // pair, 0.4 * 2.5 + 0.6 * 0.4 = 1.24.
    case 8: return 0.4f * forward + 0.6f * side;
    default: return 0.0f;
    }
}

Vector3 stepDirection(const Quaternion& orientation, int32_t direction)
{
    // Keeps the index inside the nine rows of kWeights; standing still and values out of range
    // give a zero vector.
    if (direction <= 0 || direction > 8)
        return {};
    Matrix3 rows;
    quaternionToMatrix3(orientation, rows);
    // Row 0 of the orientation is the facing and row 2 the side. With no rotation, direction 6
    // gives about {0.707, 0, 0.707}. Boats use the same function.
    return normalize(rows.row[0] * kWeights[direction][0] + rows.row[2] * kWeights[direction][1]);
}

Vector3 Character::moveDirection() const
{
    return stepDirection(orientation_, animState().value(AnimCtrlState::DIRECTION));
}

void Character::stop()
{
    animator_->stop();
    animator_->changeState(CharacterAnimator::IDLE);
}

void Character::cancelMove()
{
    if (animator_->state() > CharacterAnimator::STOPPED)
        animator_->stop();
}

bool Character::isMoving() const
{
    return animator_->state() != CharacterAnimator::IDLE && animator_->target();
}

bool Character::onAnimationEvent(const char* code)
{
    std::string name(code ? code : "");
    name.resize(std::min<size_t>(name.size(), 127));
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return AnimationStateNames::findAction(name.c_str()) >= 0 && animator_->onActionDone();
}

bool Character::getEye(Pose& out) const
{
    return animator_->eye(out);
}

bool Character::stay()
{
    // Staying is a command of its own here, where a boat just stops its animator. Its result is
    // ignored, and the call reports success in any case.
    animator_->go(CharacterAnimator::GO_STAY, nullptr, 0.0f, 0.0f);
    events_.clear();
    return true;
}

bool Character::go2waypoint(const char* waypoints)
{
    const bool ok = animator_->go(CharacterAnimator::GO_WAYPOINT, waypoints, 0.0f, 0.0f);
    events_.clear();
    return ok;
}

bool Character::follow2model(const char* objectName, float followDistance, float runDistance)
{
    const bool ok = animator_->go(CharacterAnimator::GO_FOLLOW, objectName, followDistance, runDistance);
    // The handler names are dropped even when the command was refused, so new ones have to be set
    // after this call.
    events_.clear();
    return ok;
}

} // namespace qm
