/*
 * Slides a model around a base pose while movement keys are held. The key setters only store
 * flags; update() turns them into a step, adds it to the smoother's first stage, clamps that stage
 * and lets the smoother follow it. The smoothed offset combined with the base pose becomes the
 * model's world pose. setPose() replaces only the base, so the offset carries over.
 */
#include "control/PositionController.h"

#include "core/math/MathStream.h"
#include "core/time/FrameTimeStep.h"
#include "model/Model.h"

#include <algorithm>

namespace qm {

namespace {

constexpr int32_t kStages = 3;
constexpr float kFirstTimeConstant = 0.3f;
constexpr float kTimeConstantStep = 0.1f;
// Key input per second of frame time.
constexpr float kKeyRate = 150.0f;

} // namespace

PositionController::PositionController(Model& model) : ModelController(model), basePose_(model.pose())
{
    smoother_.setStageTimes(kStages, kFirstTimeConstant, kTimeConstantStep);
    smoother_.reset({}, -1.0);
}

PositionController::~PositionController()
{
    smoother_.release();
}

bool PositionController::update(const FrameTimeStep& step)
{
    // Back wins over forward, right over left.
    const float v = back_ ? -1.0f : (forward_ ? 1.0f : 0.0f);
    const float h = right_ ? 1.0f : (left_ ? -1.0f : 0.0f);
    const float s = float(step.game.step) * kKeyRate;
    // With the default factor 0.005 and rate 150, a held key moves the target 0.75 units per
    // second, so a 0.02 s step adds 0.015. No key drives z.
    const Vector3 input{keyFactors_.x * h * s, keyFactors_.y * v * s, 0.0f};
    if (!smoother_.stages.empty()) {
        VectorStage& first = smoother_.stages.front();
        first.value = first.value + input;
        first.time = step.game.time;
        // The target itself is clamped, so holding a key at the edge stores no excess to undo
        // later. Limits must not be negative, because std::clamp needs its low bound at or below
        // its high one.
        first.value.x = std::clamp(first.value.x, -limits_.x, limits_.x);
        first.value.y = std::clamp(first.value.y, -limits_.y, limits_.y);
        first.value.z = std::clamp(first.value.z, -limits_.z, limits_.z);
    }
    smoother_.update(step.game.time);
    Pose pose;
    pose.translation = smoother_.value;
    multiplyPoses(pose, basePose_);
    model().setWorldPose(pose);
    return true;
}

bool PositionController::setPose(const Pose& pose, const FrameTimeStep&)
{
    basePose_ = pose;
    return true;
}

void PositionController::resetMovement()
{
    forward_ = back_ = left_ = right_ = false;
}

void PositionController::getCameraPose(Pose& out) const
{
    out = Pose{};
    out.translation = {0.0f, -1.0f, 6.0f};
}

int32_t PositionController::write(DataStream& stream) const
{
    StreamWriter out(stream);
    writePose(out, basePose_);
    writeVector(out, limits_);
    if (!out.ok())
        return out.result();
    const int32_t smoother = smoother_.write(stream);
    if (smoother < 0)
        return smoother;
    StreamWriter tail(stream);
    for (float r : reserved_)
        tail.f32(r);
    return tail.ok() ? out.result() + smoother + tail.result() : tail.result();
}

int32_t PositionController::read(DataStream& stream)
{
    resetMovement();
    StreamReader in(stream);
    const Pose base = readPose(in);
    const Vector3 limits = readVector(in);
    if (in.failed())
        return -1;
    // The values are read into locals first, so a failed read leaves the pose, limits and smoother
    // as they were; only the key flags are already cleared.
    VectorSmoother smoother;
    const int32_t read = smoother.read(stream);
    if (read < 0) {
        smoother.release();
        return read;
    }
    StreamReader tail(stream);
    float reserved[8];
    for (float& r : reserved)
        r = tail.f32();
    if (tail.failed()) {
        smoother.release();
        return -1;
    }
    basePose_ = base;
    limits_ = limits;
    smoother_.release();
    smoother_ = smoother;
    smoother.release();
    std::copy(std::begin(reserved), std::end(reserved), reserved_);
    // Pose 48 bytes, limits 12, the smoother's own count, then eight floats of 4 bytes.
    return 48 + 12 + read + 32;
}

} // namespace qm
