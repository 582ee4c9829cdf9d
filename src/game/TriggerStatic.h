#pragma once

#include "game/Trigger.h"

namespace qm {

class PhysicsTrigger;

// A trigger of a trigger waypoint, bound to a static trigger box of the scene's physics
// scene. Enabling builds and pushes the box; disabling pops it and takes it down, at the
// frame's safe point when a script call or an engine walk runs: enabled again before then
// (an onEnter handler that switches its trigger off and on), it goes on with the same box,
// so the bodies inside stay counted once and enter once.
class TriggerStatic final : public Trigger {
public:
    // ownName empty: made for a save being loaded ("load" until the state is read), and no
    // physics trigger is made here: the state brings its id.
    TriggerStatic(Scene& scene, std::string_view ownName, std::string_view objectName, const Pose& pose,
                  const Vector3& size);
    ~TriggerStatic() override;
    // Takes the physics trigger out of its scene at once: the trigger itself is freed later.
    void release() override;

    static TriggerStatic* createForLoading(Scene& scene, std::string_view objectName);

    // A disabled trigger whose box a save brought back (saved while the box waited for its
    // take-down) holds it as the save's frame did, and takes it down at the safe point.
    bool push() override;
    bool pop() override { return true; }
    // u32 physics trigger id, u8 enabled, pose, size, u32 inside, u8 length + own name.
    int32_t writeState(DataStream& stream) override;
    int32_t readState(DataStream& stream) override;
    uint32_t triggerType() const override { return 0; }
    bool setEnabled(bool on) override;

    uint32_t physicsTriggerId() const { return physicsTrigger_; }

private:
    PhysicsTrigger* physicsTrigger() const;
    // Takes the box down now, or at the safe point, unless the trigger is enabled by then.
    void releaseWhenSafe();
    void releaseIfDisabled();

    uint32_t physicsTrigger_ = 0;
    // A take-down waits for the safe point: one at a time, however often it is switched.
    bool releasePending_ = false;
};

} // namespace qm
