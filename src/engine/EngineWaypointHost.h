#pragma once

#include "scene/waypoint/WaypointInstanceHost.h"

namespace qm {

class EngineCore;

// The engine's side of waypoint-placed objects: the session's current scene and the model
// calls. Static triggers from waypoints wait for the trigger core to make them.
class EngineWaypointHost final : public WaypointInstanceHost {
public:
    explicit EngineWaypointHost(EngineCore& engine) : engine_(engine) {}

    Scene* currentScene() override;
    std::string modelResourceName(const GameObject& model) const override;

private:
    EngineCore& engine_;
};

} // namespace qm
