#pragma once

#include "core/math/Vector3.h"

#include <cstdint>

namespace qm {

class DataStream;

// Where a character looks. The head tracking fills it each skeleton update; only its first
// fields travel in save games (18 bytes).
struct LookTargetState {
    static constexpr int32_t kStoredSize = 18;

    uint32_t trackerFlags = 0;
    Vector3 target;
    bool found = false;
    bool freeLook = false;
    float distance = 0.0f;
    double lookTimer = 0.0;
    double awayTimer = 0.0;

    int32_t write(DataStream& stream) const;
    int32_t read(DataStream& stream);
};

} // namespace qm
