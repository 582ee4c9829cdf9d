#pragma once

#include "core/smooth/VectorSmoother.h"
#include "model/ModelController.h"

namespace qm {

// Slides its model a little way around a base pose under the four movement keys, smoothly
// and within limits on each axis. No commands, targets or animation states.
class PositionController final : public ModelController {
public:
    explicit PositionController(Model& model);
    ~PositionController() override;

    int32_t getType() const override { return POSITION; }
    bool update(const FrameTimeStep& step) override;
    void move(const Vector3&, const float[4]) override {}
    bool setPose(const Pose& pose, const FrameTimeStep&) override;
    void getRotation(Matrix3& out) const override { out = basePose_.rotation; }
    void stop() override {}
    void cancelMove() override {}
    void getAnimationState(AnimCtrlState&) const override {}
    void setAnimationRules(const char*) override {}
    bool isMoving() const override { return false; }
    void resetMovement() override;
    // Base pose, limits, the offset's smoother, then eight reserved floats.
    int32_t write(DataStream& stream) const override;
    int32_t read(DataStream& stream) override;
    void getCameraPose(Pose& out) const override;
    void setLimits(float x, float y, float z) override { limits_ = {x, y, z}; }
    void moveForward(bool pressed) override { forward_ = pressed; }
    void moveBack(bool pressed) override { back_ = pressed; }
    void moveLeft(bool pressed) override { left_ = pressed; }
    void moveRight(bool pressed) override { right_ = pressed; }

    const Pose& basePose() const { return basePose_; }
    const Vector3& limits() const { return limits_; }
    // The smoothed offset from the base pose, in the base pose's frame.
    const Vector3& offset() const { return smoother_.value; }
    const Vector3& targetOffset() const { return smoother_.stages.front().value; }

private:
    Pose basePose_;
    VectorSmoother smoother_;
    Vector3 limits_{3.0f, 2.0f, 0.0f};
    Vector3 keyFactors_{0.005f, 0.005f, 0.01f};
    bool forward_ = false;
    bool back_ = false;
    bool left_ = false;
    bool right_ = false;
    float reserved_[8] = {};
};

} // namespace qm
