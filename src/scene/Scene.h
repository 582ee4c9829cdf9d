#pragma once

#include "objects/GameObject.h"
#include "script/TimerCore.h"

namespace qm {

class PhysicsScene;

// The game object of one loaded location. Seam: owns its timers and refers to a
// physics scene by handle; its updates do nothing yet.
class Scene : public GameObject {
public:
    explicit Scene(std::string_view name, ScriptHost* host = nullptr) : GameObject(name), timers_(host) {}

    GameObjectKind kind() const override { return GO_SCENE; }
    const char* displayName() const override { return name(); }
    int32_t parentSceneId() const override { return 0; }
    bool push() override { return true; }
    bool pop() override { return true; }
    int32_t writeState(DataStream&) override { return 0; }
    int32_t readState(DataStream&) override { return 0; }
    void subStepUpdate(const FrameTimeStep&, bool) override {}
    void subStepLateUpdate(const FrameTimeStep&, bool) override {}
    void frameUpdate(const FrameTimeStep&, bool) override {}
    void lightingChanged() override {}
    void release() override { timers_.deleteAll(); }

    // The scene's timers, once per frame after the global ones.
    void updateTimers(const FrameTimeStep& step);
    TimerCore& timers() { return timers_; }
    // The physics scene its handle names, or null.
    PhysicsScene* physicsScene() const;
    void setPhysicsSceneHandle(uint32_t handle) { physicsSceneHandle_ = handle; }

private:
    TimerCore timers_;
    uint32_t physicsSceneHandle_ = 0;
};

} // namespace qm
