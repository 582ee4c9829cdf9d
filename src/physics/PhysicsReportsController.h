#pragma once

#include "platform/physics/ControllerHitReport.h"

namespace qm {

// Character controllers touching shapes while they move: light dynamic bodies are pushed
// aside, kinematic ones and upward slopes push the controller's model back.
class PhysicsReportsController final : public phys::ControllerHitReport {
public:
    std::int32_t onShapeHit(const phys::ControllerShapeHit& hit) override;
    std::int32_t onControllerHit(const phys::ControllersHit&) override { return 0; }
};

} // namespace qm
