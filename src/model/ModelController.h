#pragma once

#include "core/math/Pose.h"
#include "script/ScriptReferable.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class DataStream;
class Model;
class ScriptHost;
struct AnimCtrlState;
struct FrameTimeStep;

// The movement controller a model may carry: character, boat or sliding object. The model
// owns it and calls it; the kinds live above the models and reach the model through the
// factory the engine registers (setModelControllerFactory). Scripts hold it as "Controller".
// Operations without a body in a kind keep the behaviour here: the unsupported ones log
// their message and answer false.
class ModelController : public ScriptReferable<ModelController> {
public:
    enum Type : int32_t { NONE = 0, CHARACTER = 1, BOAT = 2, POSITION = 3 };
    static constexpr int32_t kSpeedSlots = 8;
    static constexpr const char* kClassName = "Controller";

    explicit ModelController(Model& model) : model_(model) {}
    virtual ~ModelController() = default;
    ModelController(const ModelController&) = delete;
    ModelController& operator=(const ModelController&) = delete;

    virtual int32_t getType() const = 0;
    virtual bool update(const FrameTimeStep& step) = 0;
    // Root motion in the model's frame: a displacement and a rotation quaternion (x, y, z, w).
    virtual void move(const Vector3& displacement, const float rotation[4]) = 0;
    virtual bool setPose(const Pose& pose, const FrameTimeStep& step) = 0;
    virtual void getRotation(Matrix3& out) const = 0;
    virtual void stop() = 0;
    virtual void cancelMove() = 0;
    virtual void getAnimationState(AnimCtrlState& out) const = 0;
    virtual void setAnimationRules(const char* name) = 0;
    virtual bool isCrouch() const { return false; }
    virtual bool isItem() const { return false; }
    virtual bool isRun() const { return false; }
    virtual bool isMoving() const = 0;
    virtual void resetMovement() = 0;
    virtual bool setEvent(const char* event, const char* handler);
    virtual bool setWalkSound(int32_t kind, const char* name);
    virtual bool onAnimationEvent(const char*) { return true; }
    // The name of one part of the animation state ("stance", ...); "" when unsupported.
    virtual std::string getState(const char* name) const;
    virtual bool run();
    virtual bool getEye(Pose& out) const;
    virtual bool stay();
    virtual bool go2waypoint(const char* waypoints);
    virtual bool follow2model(const char* objectName, float followDistance, float runDistance);
    virtual int32_t write(DataStream& stream) const = 0;
    virtual int32_t read(DataStream& stream) = 0;
    virtual bool onPush() { return true; }
    virtual bool onPop() { return true; }
    // The first-person camera: the eye's height above the model, and the eye-space pose
    // moved into the world (neutral: unchanged).
    virtual float getEyeHeight() const { return 0.0f; }
    virtual void getCameraPose(Pose&) const {}
    virtual void setLimits(float, float, float) {}
    virtual void clearMoveFlags() {}
    virtual void look(float, float, float) {}
    virtual void moveForward(bool) {}
    virtual void moveBack(bool) {}
    virtual void moveLeft(bool) {}
    virtual void moveRight(bool) {}
    virtual void flipCrouch() {}
    virtual void flipItem() {}
    virtual void setCrouch(bool) {}
    virtual void setItem(bool) {}
    virtual void refreshRun() {}
    virtual void setRun(bool) {}
    virtual void flipRun() {}
    virtual void switchAutoMove(bool) {}
    virtual void jump() {}

    // One of the eight speed slots of a character or boat; anything else is refused after a
    // trace of the calling script (when a host is given).
    bool setCharacterSpeed(int32_t slot, float speed, const ScriptHost* trace = nullptr);

    Model& model() const { return model_; }

protected:
    // The eight speed slots of the kinds that have them.
    float* speedSlots_ = nullptr;

private:
    Model& model_;
};

// The controller of a type for a model; the engine registers the factory at start-up. Without
// one, and for types outside 1..3, none.
using ModelControllerFactory = std::unique_ptr<ModelController> (*)(Model& model, int32_t type);
void setModelControllerFactory(ModelControllerFactory factory);
std::unique_ptr<ModelController> makeModelController(Model& model, int32_t type);

} // namespace qm
