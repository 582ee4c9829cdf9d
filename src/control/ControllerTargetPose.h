#pragma once

#include "control/ControllerTarget.h"

namespace qm {

// A pose in the world. Kept for the save form: no command makes one and it gives no goal.
class ControllerTarget_WORLD final : public ControllerTarget {
public:
    int32_t write(DataStream& stream) const override;
    int32_t read(DataStream& stream) override;
    bool computeGoal(const FrameTimeStep&, Pose&, const Pose&, const Pose&, bool) override { return false; }
    uint32_t getType() const override { return WORLD; }
    bool aim(Pose&, const Pose&, bool) const override { return false; }

    Pose pose{Matrix3{{{}, {}, {}}}, {}};
};

// A pose in an object's frame. Kept for the save form: no command makes one and it gives no goal.
class ControllerTarget_LOCAL final : public ControllerTarget {
public:
    int32_t write(DataStream& stream) const override;
    int32_t read(DataStream& stream) override;
    bool computeGoal(const FrameTimeStep&, Pose&, const Pose&, const Pose&, bool) override { return false; }
    uint32_t getType() const override { return LOCAL; }
    bool aim(Pose&, const Pose&, bool) const override { return false; }

    uint32_t objectId = 0;
    Pose pose{Matrix3{{{}, {}, {}}}, {}};
};

} // namespace qm
