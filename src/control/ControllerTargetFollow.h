#pragma once

#include "control/ControllerTarget.h"

namespace qm {

// Follows another model: every companion period, when the followed model is far enough,
// the goal becomes a walkable place at the follow distance around it, facing it.
class ControllerTarget_FOLLOW final : public ControllerTarget {
public:
    ControllerTarget_FOLLOW() = default;
    // Resolves the model of that name in the current scene (id 0 after the messages when none).
    ControllerTarget_FOLLOW(const char* objectName, float followDistance, float runDistance);

    int32_t write(DataStream& stream) const override;
    int32_t read(DataStream& stream) override;
    bool computeGoal(const FrameTimeStep& step, Pose& goal, const Pose& own, const Pose& currentGoal,
                     bool refresh) override;
    bool checkFollowDistance(const Pose& own, bool& running) const override;
    uint32_t getType() const override { return FOLLOW; }
    bool aim(Pose& goal, const Pose& own, bool force) const override { return followAim(goal, own, force); }
    // Turns the goal to face the followed model when forced or when the own facing passes the
    // turn test; false when nothing turned.
    bool followAim(Pose& goal, const Pose& own, bool force) const;

    uint32_t objectId() const { return objectId_; }
    float followDistance() const { return followDistance_; }
    float runDistance() const { return runDistance_; }
    double timer() const { return timer_; }

private:
    bool objectPosition(Vector3& out) const;
    bool placeAround(const Pose& object, Vector3& out) const;

    uint32_t objectId_ = 0;
    float followDistance_ = 1.0f;
    float runDistance_ = 5.0f;
    double timer_ = -1.0;
};

} // namespace qm
