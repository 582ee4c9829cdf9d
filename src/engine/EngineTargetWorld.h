/*
 * Declares the adapter through which controller targets query the engine's scenes; models are
 * passed as ids, with 0 for none.
 */
#pragma once

#include "control/TargetWorld.h"

namespace qm {

class EngineCore;

// The current scene as controller targets see it.
class EngineTargetWorld final : public TargetWorld {
public:
    // The engine is borrowed, not owned, so it must outlive this object.
    explicit EngineTargetWorld(EngineCore& engine) : engine_(engine) {}

    bool hasScene() const override;
    bool findNearestWaypoint(const char* prefix, const Vector3& position, Pose& out) override;
    bool findWaypoint(const char* name, Pose& out) override;
    uint32_t findModel(const char* name) override;
    bool modelPose(uint32_t id, Pose& out) override;
    bool gridReady(uint32_t id) override;
    bool isOnPathGrid(uint32_t id, Vector3& position) override;

private:
    EngineCore& engine_;
};

} // namespace qm
