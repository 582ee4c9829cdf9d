#pragma once

#include "control/MoverController.h"

#include <memory>

namespace qm {

class BoatAnimator;
class BoatDrive;

// The controller of a boat: the character's commands and keys, but its mover pushes the
// physics body with a drive force and turns it with an impulse instead of root motion.
class BoatControl final : public MoverController {
public:
    explicit BoatControl(Model& model);
    ~BoatControl() override;

    int32_t getType() const override { return BOAT; }
    bool update(const FrameTimeStep& step) override;
    void stop() override;
    void cancelMove() override;
    bool isMoving() const override;
    bool onAnimationEvent(const char* code) override;
    bool getEye(Pose& out) const override;
    // The target stays.
    bool stay() override;
    bool go2waypoint(const char* waypoints) override;
    bool follow2model(const char* objectName, float followDistance, float runDistance) override;
    // Orientation, keys, flags, eye height, reserved, drive, animator, names, speed slots.
    int32_t write(DataStream& stream) const override;
    int32_t read(DataStream& stream) override;
    float getEyeHeight() const override;
    void setRun(bool on) override;
    void flipRun() override;

    Vector3 moveDirection() const;
    BoatDrive& drive() const { return *drive_; }
    BoatAnimator& animator() const { return *animator_; }
    ControlAnimState& animState() const override;

protected:
    // No diagonals; left and right name the opposite directions to the character's.
    void updateDirection() override;
    void addMotion(const Vector3& world, const float rotation[4]) override;
    const char* stateError() const override
    {
        return "Unsupported boat controller state value. Possible values is: [action, stance, movement, direction "
               "and look]";
    }

private:
    uint64_t reserved8_ = 0;
    uint32_t reserved4_ = 4;
    std::unique_ptr<BoatDrive> drive_;
    std::unique_ptr<BoatAnimator> animator_;
};

} // namespace qm
