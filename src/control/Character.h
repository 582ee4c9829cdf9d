#pragma once

#include "control/MoverController.h"

#include <memory>

namespace qm {

class CharacterAnimator;
class MovementEncoder;

// The controller of a walking model. Commands run through its animator, which picks the
// animation states and lets the root motion carry the body; the keys set the direction
// and movement for the main character, who in first person steps from the speed slots.
// Either way the movement reaches the physics body through the encoder once per frame.
class Character final : public MoverController {
public:
    explicit Character(Model& model);
    ~Character() override;

    int32_t getType() const override { return CHARACTER; }
    bool update(const FrameTimeStep& step) override;
    void stop() override;
    void cancelMove() override;
    bool isMoving() const override;
    bool onAnimationEvent(const char* code) override;
    bool getEye(Pose& out) const override;
    bool stay() override;
    bool go2waypoint(const char* waypoints) override;
    bool follow2model(const char* objectName, float followDistance, float runDistance) override;
    // Keys, flags, orientation, eye height, encoder, animator, speed slots, handler names.
    int32_t write(DataStream& stream) const override;
    int32_t read(DataStream& stream) override;
    float getEyeHeight() const override;
    void setRun(bool on) override;
    void flipRun() override;

    // The first-person speed and step direction from the keys and the orientation.
    float currentSpeed() const;
    Vector3 moveDirection() const;

    MovementEncoder& encoder() const { return *encoder_; }
    CharacterAnimator& animator() const { return *animator_; }
    ControlAnimState& animState() const override;

protected:
    void updateDirection() override;
    void addMotion(const Vector3& world, const float rotation[4]) override;
    const char* stateError() const override
    {
        return "Unsupported character controller state value. Possible values is: [action, stance, movement, "
               "direction and look]";
    }

private:
    void runChanged();

    std::unique_ptr<MovementEncoder> encoder_;
    std::unique_ptr<CharacterAnimator> animator_;
};

// The direction index (0..8) of the active direction flags, opposites cancelling.
int32_t characterDirection(uint32_t directions);

} // namespace qm
