#pragma once

#include "camera/CameraEye.h"
#include "input/InputController.h"

namespace qm {

class ModelController;

// The scene's main character's controller as input and the first-person eye see it: every
// call goes on to the controller bound by the last lookup. Bound afresh at each lookup and
// used at once, so a controller the model has since removed is never reached.
class MainControllerAdapter final : public InputController, public EyeController {
public:
    MainControllerAdapter* bind(ModelController* controller);
    ModelController* bound() const { return controller_; }

    int32_t getType() const override;
    void look(float dx, float dy, float dz) override;
    void moveForward(bool pressed) override;
    void moveBack(bool pressed) override;
    void moveLeft(bool pressed) override;
    void moveRight(bool pressed) override;
    void setRun(bool on) override;
    void flipRun() override;
    void switchAutoMove(bool cancel) override;
    void jump() override;
    void flipCrouch() override;
    void setCrouch(bool on) override;
    void flipItem() override;
    void setItem(bool on) override;
    void resetMovement() override;
    float getEyeHeight() const override;

    float eyeHeight() const override { return getEyeHeight(); }
    void placeCameraPose(Pose& pose) const override;

private:
    ModelController* controller_ = nullptr;
};

} // namespace qm
