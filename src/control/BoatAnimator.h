/*
 * Declares the state machine that carries out a boat's movement commands. A command enters through
 * go(), which BoatControl calls for waypoints and for following, and update() then runs once per
 * controller update, before the drive pushes the body. Progress is held in state_ and target_
 * together, and BoatControl tests both to decide whether a command is under way.
 */
#pragma once

#include "control/BoatSettings.h"
#include "control/ControlAnimState.h"
#include "control/ControllerTarget.h"
#include "core/math/Pose.h"

#include <memory>

namespace qm {

class BoatControl;
class DataStream;
class Grid;
class Model;
struct FrameTimeStep;

// The boat's mover: the character animator's shorter sibling. It turns towards the route
// with an impulse, drives along it with a force, turns to the end facing and performs the
// action; each state step runs alone.
class BoatAnimator {
public:
    // The order carries meaning: BoatControl takes a value above STOPPED, together with a target,
    // as a command under way, so a new state must be numbered on the correct side of it.
    enum State : int32_t {
        IDLE = 0,
        STOPPED = 1,
        BEGIN = 2,
        TURN = 3,
        DRIVE = 4,
        DRIVE_NEAR = 5,
        ARRIVED = 6,
        FACE = 7,
        ACTION = 8,
        DONE = 9,
        FINISH = 10,
        REAIM = 13,
    };

    // BoatControl builds this object inside its own constructor, while its animator pointer is
    // still null. The constructor must therefore not call the controller's animState(), which goes
    // through that pointer.
    BoatAnimator(Model& model, BoatControl& controller);
    ~BoatAnimator();
    BoatAnimator(const BoatAnimator&) = delete;
    BoatAnimator& operator=(const BoatAnimator&) = delete;

    // Kinds 1 (waypoint) and 4 (follow); the Grid stays between commands.
    bool go(int32_t kind, const char* text, float followDistance, float runDistance);
    bool update(const FrameTimeStep& step);
    void stop();
    bool onActionDone();
    bool eye(Pose& out) const;
    void releaseGrid();
    void teardown();
    void changeState(int32_t state);

    int32_t write(DataStream& stream) const;
    int32_t read(DataStream& stream);

    int32_t state() const { return state_; }
    double stateTime() const { return stateTime_; }
    // The animator keeps ownership. The pointer is null without a target and must not be held
    // across a call that replaces target_.
    ControllerTarget* target() const { return target_.get(); }
    uint32_t gridId() const { return gridId_; }
    Grid* grid() const;
    const BoatSettings& settings() const { return settings_; }
    ControlAnimState& animState() const { return *animState_; }

private:
    struct Steer {
        Pose end;
        Vector3 dir;
        float remaining = 0.0f;
    };

    void pathStep(const FrameTimeStep& step);
    void beginRule();
    void steer(Steer& s);
    void runState(Steer& s, const FrameTimeStep& step);
    void turnState(Steer& s, const FrameTimeStep& step);
    void faceState(Steer& s, const FrameTimeStep& step);
    void drive(Steer& s, float power, const FrameTimeStep& step);
    void setState(int32_t movement, int32_t direction, int32_t action);
    void post(int32_t event, bool withAction);

    Model& model_;
    BoatControl& controller_;
    std::unique_ptr<ControllerTarget> target_;
    int32_t state_ = IDLE;
    double stateTime_ = 0.0;
    uint32_t gridId_ = 0;
    Vector3 reserved_;
    std::unique_ptr<ControlAnimState> animState_;
    uint32_t flags_ = 0;
    BoatSettings settings_;
    bool gridTried_ = false;
};

} // namespace qm
