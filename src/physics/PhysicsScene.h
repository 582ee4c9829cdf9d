#pragma once

#include "objects/GameObject.h"

namespace qm {

// The physics scene of a scene. Seam: simulates nothing.
class PhysicsScene : public GameObject {
public:
    explicit PhysicsScene(std::string_view name) : GameObject(name) {}

    GameObjectKind kind() const override { return GO_PHYSICS_SCENE; }
    const char* displayName() const override { return name(); }
    int32_t parentSceneId() const override { return 0; }
    bool push() override { return true; }
    bool pop() override { return true; }
    int32_t writeState(DataStream&) override { return 0; }
    int32_t readState(DataStream&) override { return 0; }
    bool subStepUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool subStepLateUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool frameUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool lightingChanged() override { return true; }
    void release() override {}

    // One fixed sub-step: the simulation, then waiting for its results.
    void simulate(const FrameTimeStep& step);
    void fetchResults();
    int32_t stepsSimulated() const { return stepsSimulated_; }

private:
    int32_t stepsSimulated_ = 0;
};

} // namespace qm
