#pragma once

#include "control/ControllerTarget.h"

#include <string>

namespace qm {

// A go-to command: a list of waypoint names (the nearest is taken) or a braced action form,
// "{door==open}", that goes to the nearest "aim_door..." waypoint and opens there. The goal
// is computed once per command.
class ControllerTarget_WAYPOINT final : public ControllerTarget {
public:
    static constexpr size_t kMaxText = 511;

    ControllerTarget_WAYPOINT() = default;
    // From a command text; a braced action is split off and checked.
    explicit ControllerTarget_WAYPOINT(const char* command);

    int32_t write(DataStream& stream) const override;
    int32_t read(DataStream& stream) override;
    bool computeGoal(const FrameTimeStep& step, Pose& goal, const Pose& own, const Pose& currentGoal,
                     bool refresh) override;
    const char* getName() const override { return text_.c_str(); }
    int32_t getAction() const override { return action_; }
    uint32_t getType() const override { return WAYPOINT; }
    bool aim(Pose& goal, const Pose& own, bool force) const override;

    bool pending() const { return pending_ != 0; }

private:
    bool goToAimWaypoint(Pose& goal, const Pose& own) const;
    void goToNearestListed(Pose& goal, const Pose& own);

    std::string text_;
    int32_t action_ = 0;
    uint8_t pending_ = 0; // kept as saved
};

} // namespace qm
