#pragma once

#include "core/time/Time.h"

namespace qm {

// A clock that advances by speed / divisor each step.
class FixedTime : public Time {
public:
    static constexpr int32_t kDivisor = 40;

    FixedTime() { mode = kDivisor; }

    double step(double speed) override { return speed / double(mode); }
};

} // namespace qm
