#pragma once

#include "control/ControllerTarget.h"
#include "core/math/Pose.h"

#include <cstdint>
#include <memory>

namespace qm {

class ControlAnimState;
class DataStream;

// The saved form the character's and the boat's animators share: state, flags (bit 10: a
// target follows), the target, the state time, the grid id, three floats and the animation state.
struct AnimatorRecord {
    static constexpr uint32_t kHasTarget = 1u << 10;

    int32_t state = 0;
    uint32_t flags = 0;
    std::unique_ptr<ControllerTarget> target;
    double stateTime = 0.0;
    uint32_t gridId = 0;
    Vector3 extra{};
};

// Bytes written, or the failing write's negative result.
int32_t writeAnimatorRecord(DataStream& stream, int32_t state, uint32_t flags, const ControllerTarget* target,
                            double stateTime, uint32_t gridId, const Vector3& extra, ControlAnimState& animation);
// Bytes read, or -1; the animation state is read in place.
int32_t readAnimatorRecord(DataStream& stream, AnimatorRecord& record, ControlAnimState& animation);

} // namespace qm
