#pragma once

#include <chrono>
#include <cstdint>

namespace qm {

// Keeps presented frames at least one refresh interval apart, as a device waiting for the
// vertical blank does. Measured from the previous present, so a device that already waits
// is not held any further and no phase builds up against the display.
class FramePacer {
public:
    void wait(uint32_t hertz);
    // The rate presents are held to for a presentation interval at a refresh rate: 0 (unpaced)
    // for an immediate interval, the refresh rate divided by the interval's count otherwise.
    static uint32_t pacedRate(uint32_t presentationInterval, uint32_t refreshHz);

private:
    std::chrono::steady_clock::time_point last_;
    bool started_ = false;
};

} // namespace qm
