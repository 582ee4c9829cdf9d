#pragma once

#include <chrono>
#include <cstdint>

namespace qm {

// Holds presented frames to a steady rate, as a device waiting for the vertical blank does;
// a frame that is late restarts the cadence instead of being caught up.
class FramePacer {
public:
    void wait(uint32_t hertz);

private:
    std::chrono::steady_clock::time_point next_;
};

} // namespace qm
