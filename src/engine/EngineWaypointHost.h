#pragma once

#include "scene/waypoint/WaypointInstanceHost.h"

namespace qm {

class EngineCore;

// The engine's side of waypoint-placed objects: the session's current scene and the model
// calls; the scene's trigger core makes the static triggers of trigger waypoints.
class EngineWaypointHost final : public WaypointInstanceHost {
public:
    explicit EngineWaypointHost(EngineCore& engine) : engine_(engine) {}

    Scene* currentScene() override;
    std::string modelResourceName(const GameObject& model) const override;
    uint32_t addStaticTrigger(Scene& scene, const KzPose_Trigger& waypoint) override;
    bool removeTrigger(Scene& scene, GameObject& trigger) override;

private:
    EngineCore& engine_;
};

} // namespace qm
