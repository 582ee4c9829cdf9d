#pragma once

#include "control/ControlAnimState.h"
#include "control/ControllerTarget.h"
#include "core/math/Pose.h"

#include <cstdint>
#include <memory>

namespace qm {

class Character;
class DataStream;
class Grid;
class Model;
struct FrameTimeStep;

// Runs a character's commands: asks the target for a goal, routes to it over the walk grid
// through its own Grid object, and steps a state machine that turns, walks or runs (by root
// motion), approaches, slides onto the spot, faces the end, performs the action and posts
// the controller events.
class CharacterAnimator {
public:
    enum State : int32_t {
        IDLE = 0,
        STOPPED = 1,
        BEGIN = 2,
        TURN = 3,
        WALK = 4,
        APPROACH = 5,
        SLIDE = 6,
        ARRIVED = 7,
        FACE = 8,
        ACTION = 9,
        WAIT_ACTION = 10,
        DONE = 11,
        FINISH = 12,
        REAIM = 15,
    };
    enum GoKind : int32_t { GO_STAY = 0, GO_WAYPOINT = 1, GO_FOLLOW = 4 };

    CharacterAnimator(Model& model, Character& controller);
    ~CharacterAnimator();
    CharacterAnimator(const CharacterAnimator&) = delete;
    CharacterAnimator& operator=(const CharacterAnimator&) = delete;

    bool go(int32_t kind, const char* text, float followDistance, float runDistance);
    // False once the command is done (state 11).
    bool update(const FrameTimeStep& step);
    void stop();
    bool onActionDone();
    void releaseGrid();
    // The Grid's end pose; true while its route has points.
    bool readGoal(Pose& end);
    bool eye(Pose& out) const;
    // Grid, move and target go; state 0.
    void teardown();
    // The first channel's length counts down by the state time; a new state starts its time.
    void changeState(int32_t state);

    // State, flags, target, f64 state time, grid id, saved direction, animation state.
    int32_t write(DataStream& stream) const;
    int32_t read(DataStream& stream);

    // Turns facing towards desired by at most speed x step about the vertical; the answer is
    // the signed remaining angle (the short way round). A zero or NaN desire keeps the facing.
    static float turnStep(const Vector3& desired, const Vector3& facing, Vector3& out, float angularSpeed,
                          double step);

    int32_t state() const { return state_; }
    double stateTime() const { return stateTime_; }
    ControllerTarget* target() const { return target_.get(); }
    uint32_t gridId() const { return gridId_; }
    // The animator's Grid when its id still names a grid object.
    Grid* grid() const { return resolveGrid(gridId_); }
    // The grid object of an id; null when the id names nothing or another kind.
    static Grid* resolveGrid(uint32_t id);
    const Vector3& savedDirection() const { return savedDirection_; }
    ControlAnimState& animState() const { return *animState_; }

private:
    struct Steer {
        Pose own;
        Pose end;
        Vector3 dir;
        float remaining = 0.0f;
        bool running = false;
    };

    void pathStep(const FrameTimeStep& step);
    bool routeTo(const Pose& goal, const Pose& own, const FrameTimeStep& step);
    void beginRule();
    void steer(Steer& s);
    // One state's step; true when the next state's step runs in the same update.
    bool runState(Steer& s, const FrameTimeStep& step);
    bool turnState(Steer& s, double dt);
    bool faceState(Steer& s, double dt);
    bool actionState(Steer& s);
    void movingState(bool running);
    void setState(int32_t movement, int32_t direction, int32_t action);
    void turnModel(const Vector3& facing);
    void routeLost();
    void post(int32_t event, bool withAction);

    Model& model_;
    Character& controller_;
    std::unique_ptr<ControllerTarget> target_;
    int32_t state_ = IDLE;
    double stateTime_ = 0.0;
    uint32_t gridId_ = 0;
    Vector3 savedDirection_;
    Vector3 startPosition_;
    std::unique_ptr<ControlAnimState> animState_;
    uint32_t flags_ = 0;
    // A Grid was asked for since the last command: a scene without one is asked once.
    bool gridTried_ = false;
};

} // namespace qm
