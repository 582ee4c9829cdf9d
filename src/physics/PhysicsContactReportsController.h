#pragma once

#include "platform/physics/ContactReport.h"

namespace qm {

// Contact reports are asked for by the group tables but nothing reacts to them.
class PhysicsContactReportsController final : public phys::ContactReport {
public:
    void onContactNotify(phys::Actor&, phys::Actor&, std::uint32_t) override {}
};

} // namespace qm
