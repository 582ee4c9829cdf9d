#pragma once

#include "control/ControlAnimState.h"
#include "control/ControllerEvents.h"
#include "core/math/Quaternion.h"
#include "model/ModelController.h"

namespace qm {

class PhysicsModel;

// What characters and boats share: the key bits and direction flags the input layer sets,
// stance and run, the orientation, the event handlers and the eight speed slots. The kinds
// derive the animation direction from the flags in their own way.
class MoverController : public ModelController {
public:
    // Key bits; their values are saved.
    static constexpr uint32_t RUN_KEY = 1u << 0;
    static constexpr uint32_t ALWAYS_RUN = 1u << 1;
    static constexpr uint32_t CROUCH = 1u << 2;
    static constexpr uint32_t MOVING = 1u << 3;
    static constexpr uint32_t AUTO_MOVE = 1u << 4;
    static constexpr uint32_t FORWARD_KEY = 1u << 5;
    static constexpr uint32_t BACK_KEY = 1u << 6;
    static constexpr uint32_t LEFT_KEY = 1u << 7;
    static constexpr uint32_t RIGHT_KEY = 1u << 8;
    static constexpr uint32_t ITEM = 1u << 20;
    // Direction flags.
    static constexpr uint32_t FORWARD_ACTIVE = 1u << 1;
    static constexpr uint32_t BACK_ACTIVE = 1u << 2;
    static constexpr uint32_t LEFT_ACTIVE = 1u << 3;
    static constexpr uint32_t RIGHT_ACTIVE = 1u << 4;

    explicit MoverController(Model& model);

    // Root motion in the model's frame, scaled and turned into the world.
    void move(const Vector3& displacement, const float rotation[4]) override;
    bool setPose(const Pose& pose, const FrameTimeStep& step) override;
    void getRotation(Matrix3& out) const override;
    void getAnimationState(AnimCtrlState& out) const override { animState().copyTo(out); }
    void setAnimationRules(const char* name) override { animState().setRulesMap(name); }
    bool isCrouch() const override { return (keys_ & CROUCH) != 0; }
    bool isItem() const override { return (keys_ & ITEM) != 0; }
    bool isRun() const override { return ((keys_ & RUN_KEY) != 0) != ((keys_ & ALWAYS_RUN) != 0); }
    void resetMovement() override;
    bool setEvent(const char* event, const char* handler) override { return events_.set(event, handler); }
    std::string getState(const char* name) const override;
    void getCameraPose(Pose& pose) const override;
    void clearMoveFlags() override;
    void moveForward(bool pressed) override;
    void moveBack(bool pressed) override;
    void moveLeft(bool pressed) override;
    void moveRight(bool pressed) override;
    void switchAutoMove(bool cancel) override;
    void flipCrouch() override;
    void flipItem() override;
    void setCrouch(bool on) override;
    void setItem(bool on) override;
    void refreshRun() override { setRun((keys_ & ALWAYS_RUN) != 0); }

    uint32_t keys() const { return keys_; }
    uint32_t directions() const { return directions_; }
    const Quaternion& orientation() const { return orientation_; }
    void setOrientation(const Quaternion& q) { orientation_ = q; }
    // Adds a pending rotation to the orientation, component by component.
    void addRotation(const float rotation[4]);
    // The model's physics body; without one, logs the encoder message and marks this
    // controller for removal once the model's update has returned.
    PhysicsModel* physicsOrDrop();
    float speed(int32_t slot) const { return speeds_[slot]; }
    ControllerEvents& events() { return events_; }
    // The run key bit, as a follower's distance sets it.
    void setRunKey(bool on) { keys_ = on ? keys_ | RUN_KEY : keys_ & ~RUN_KEY; }
    virtual ControlAnimState& animState() const = 0;

protected:
    virtual void updateDirection() = 0;
    virtual void addMotion(const Vector3& world, const float rotation[4]) = 0;
    virtual const char* stateError() const = 0;
    void setForwardActive();
    // The stance the bits give into the animation state.
    void writeStance();

    uint32_t keys_ = 0;
    uint32_t directions_ = 0;
    Quaternion orientation_ = identityQuaternion();
    mutable float eyeHeight_ = -1.0f;
    ControllerEvents events_;
    float speeds_[kSpeedSlots] = {};
};

// The step direction of an animation direction (0..8) from the facing and side rows of the
// orientation; zero for none.
Vector3 stepDirection(const Quaternion& orientation, int32_t direction);

} // namespace qm
