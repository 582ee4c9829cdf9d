#pragma once

#include "objects/GameObject.h"
#include "physics/PhysicsTriggerEvents.h"

namespace qm {

class PhysicsScene;

namespace phys {
class Actor;
}

// The body of a static game trigger in its physics scene: one static actor with one box
// shape that reports shapes entering and leaving it.
class PhysicsTrigger : public GameObject, public PhysicsTriggerSource {
public:
    // The shape flags of a trigger box: enter, leave, no ray casts.
    static constexpr uint32_t kShapeFlags = 0x43;

    // A trigger made for a save being loaded: its links come with its state.
    explicit PhysicsTrigger(std::string_view name);
    PhysicsTrigger(std::string_view name, GameObject& trigger, PhysicsScene& scene);
    ~PhysicsTrigger() override;

    GameObjectKind kind() const override { return GO_PHYSICS_TRIGGER; }
    const char* displayName() const override;
    int32_t parentSceneId() const override;
    bool push() override;
    bool pop() override;
    int32_t writeState(DataStream& stream) override;
    int32_t readState(DataStream& stream) override;
    bool subStepUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool subStepLateUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool frameUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool lightingChanged() override { return true; }
    void release() override { releaseTrigger(); }

    // Makes the actor (again: an existing one is released first).
    bool create();
    bool releaseTrigger();
    // Snapshot restore: the trigger's actor made from a save.
    bool relinkActor(phys::Actor& actor, uint32_t word);
    // The SDK went away with the actor.
    void forgetSdk() { actor_ = nullptr; }

    PhysicsTriggerEvents* triggerEvents() override;
    GameObject* triggerObject() override;
    bool isPushed() const { return pushed_ != 0; }
    phys::Actor* actor() const { return actor_; }
    PhysicsScene* physicsScene() const;
    uint32_t triggerHandle() const { return trigger_; }

private:
    uint8_t pushed_ = 0;
    uint32_t trigger_ = 0;
    uint32_t scene_ = 0;
    phys::Actor* actor_ = nullptr;
};

} // namespace qm
