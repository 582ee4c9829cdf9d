#pragma once

#include "core/math/Pose.h"

#include <cstdint>
#include <memory>

namespace qm {

class DataStream;
struct FrameTimeStep;

// Where a character or boat mover goes: the goal pose, the action there, whether to run and
// whether to turn again after arriving. The mover owns its target.
class ControllerTarget {
public:
    enum Type : uint32_t { NONE = 0, WAYPOINT = 1, WORLD = 2, LOCAL = 3, FOLLOW = 4 };

    virtual ~ControllerTarget() = default;

    // The target's own fields: bytes transferred or the first negative result.
    virtual int32_t write(DataStream& stream) const = 0;
    virtual int32_t read(DataStream& stream) = 0;
    // True when a new goal was written.
    virtual bool computeGoal(const FrameTimeStep& step, Pose& goal, const Pose& own, const Pose& currentGoal,
                             bool refresh) = 0;
    virtual const char* getName() const { return "none"; }
    virtual int32_t getAction() const { return 0; }
    virtual bool checkFollowDistance(const Pose&, bool&) const { return false; }
    virtual uint32_t getType() const = 0;
    // True when the mover, already arrived, has to turn again.
    virtual bool aim(Pose& goal, const Pose& own, bool force) const = 0;
};

// 1 waypoint, 2 world, 3 local, 4 follow; 0 none silently, others none with a message.
std::unique_ptr<ControllerTarget> createControllerTarget(uint32_t type);
// The type (0 for none), then the target's fields.
int32_t writeControllerTarget(const ControllerTarget* target, DataStream& stream);
// Fails (negative) when the fields cannot be read; an unknown type gives none.
int32_t readControllerTarget(DataStream& stream, std::unique_ptr<ControllerTarget>& out);

} // namespace qm
