#pragma once

#include <memory>

#include "platform/physics/Descs.h"

class btOverlapFilterCallback;

namespace qm::phys::bullet {

class BulletScene;

// The original SDK's group-mask test: ((g0 op0 k0) op2 (g1 op1 k1)) == result, non-zero as true.
bool groupsMaskPasses(const GroupsMask& g0, const GroupsMask& g1, const FilterOp ops[3],
                      const GroupsMask constants[2], bool result);

// The world's pair filter: collision groups, group masks, triggers and disabled collision.
std::unique_ptr<btOverlapFilterCallback> makeGroupFilter(BulletScene& scene);

} // namespace qm::phys::bullet
