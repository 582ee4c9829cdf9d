#pragma once

#include "platform/physics/TriggerReport.h"

namespace qm {

// Trigger shapes touched by physics models: the trigger's game object hears of the model's
// owner entering (status bit 0) and leaving (bit 1), enter first. Reports of shapes that
// are not physics triggers, or of models without owner, are ignored.
class PhysicsReportsTrigger final : public phys::TriggerReport {
public:
    void onTrigger(phys::Shape& triggerShape, phys::Shape& otherShape, std::uint32_t status) override;
};

} // namespace qm
