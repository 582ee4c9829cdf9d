#pragma once

#include <cstdint>

namespace qm {

// What input asks of the main character's movement controller; the engine adapts the
// scene's controller to it. Every operation defaults to no effect, as the base controller.
class InputController {
public:
    static constexpr int32_t kPositionController = 3;

    virtual ~InputController() = default;
    virtual int32_t getType() const = 0;
    virtual void look(float, float, float) {}
    virtual void moveForward(bool) {}
    virtual void moveBack(bool) {}
    virtual void moveLeft(bool) {}
    virtual void moveRight(bool) {}
    virtual void setRun(bool) {}
    virtual void flipRun() {}
    virtual void switchAutoMove(bool) {}
    virtual void jump() {}
    virtual void flipCrouch() {}
    virtual void setCrouch(bool) {}
    virtual void flipItem() {}
    virtual void setItem(bool) {}
    virtual void resetMovement() {}
    virtual float getEyeHeight() const { return 0.0f; }
};

} // namespace qm
