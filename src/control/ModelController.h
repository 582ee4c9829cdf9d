#pragma once

#include "core/math/Pose.h"

#include <cstdint>
#include <memory>

namespace qm {

class DataStream;
class GameObject;
struct FrameTimeStep;

// The movement controller a model may carry (character, boat, sliding object). Seam until
// the controllers are built: the operations models call, no kind of controller yet.
class ModelController {
public:
    enum Type : int32_t { NONE = 0, CHARACTER = 1, BOAT = 2, POSITION = 3 };

    explicit ModelController(GameObject& model) : model_(model) {}
    virtual ~ModelController() = default;
    ModelController(const ModelController&) = delete;
    ModelController& operator=(const ModelController&) = delete;

    virtual int32_t getType() const = 0;
    virtual bool update(const FrameTimeStep& step) = 0;
    virtual void move(const Vector3& displacement, const float rotation[4]) = 0;
    virtual bool setPose(const Pose& pose, const FrameTimeStep& step) = 0;
    virtual bool push() { return true; }
    virtual bool pop() { return true; }
    virtual int32_t writeState(DataStream&) const { return 0; }
    virtual int32_t readState(DataStream&) { return 0; }
    // The first-person camera: the eye's height above the model, and the eye-space pose
    // moved into the world (neutral: unchanged).
    virtual float getEyeHeight() const { return 0.0f; }
    virtual void getCameraPose(Pose&) const {}

    GameObject& model() const { return model_; }

private:
    GameObject& model_;
};

// The controller of a type for a model: none for every type until the controllers exist
// (and for any type outside 1..3, without a message).
std::unique_ptr<ModelController> createModelController(GameObject& model, int32_t type);

} // namespace qm
