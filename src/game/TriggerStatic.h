#pragma once

#include "game/Trigger.h"

namespace qm {

class PhysicsTrigger;

// A trigger of a trigger waypoint, bound to a static trigger box of the scene's physics
// scene. Enabling builds and pushes the box; disabling takes it down.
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

    bool push() override { return true; }
    bool pop() override { return true; }
    // u32 physics trigger id, u8 enabled, pose, size, u32 inside, u8 length + own name.
    int32_t writeState(DataStream& stream) override;
    int32_t readState(DataStream& stream) override;
    uint32_t triggerType() const override { return 0; }
    bool setEnabled(bool on) override;

    uint32_t physicsTriggerId() const { return physicsTrigger_; }

private:
    PhysicsTrigger* physicsTrigger() const;

    uint32_t physicsTrigger_ = 0;
};

} // namespace qm
