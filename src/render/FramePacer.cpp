#include "render/FramePacer.h"

#include <thread>

namespace qm {

void FramePacer::wait(uint32_t hertz)
{
    using Clock = std::chrono::steady_clock;
    const auto interval = std::chrono::microseconds(1000000 / (hertz ? hertz : 60));
    const auto now = Clock::now();
    if (next_ < now - interval)
        next_ = now;
    next_ += interval;
    std::this_thread::sleep_until(next_);
}

} // namespace qm
