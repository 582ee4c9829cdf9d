#pragma once

#include "platform/physics/Descs.h"

namespace qm {

// The group-mask filter values every physics scene applies: three filter operations
// (OR, OR, AND), two filter constants and one group mask per collision group, all zero.
// Built on first use, which the engine makes happen before itself, so they outlive it.
struct PhysicsFilterGlobals {
    phys::FilterOp ops[3] = {phys::FilterOp::Or, phys::FilterOp::Or, phys::FilterOp::And};
    phys::GroupsMask constants[2];
    phys::GroupsMask groupMasks[8];

    static const PhysicsFilterGlobals& instance();
};

} // namespace qm
