#include "render/FramePacer.h"

#include <thread>

namespace qm {

void FramePacer::wait(uint32_t hertz)
{
    using Clock = std::chrono::steady_clock;
    const auto interval = std::chrono::microseconds(1000000 / (hertz ? hertz : 60));
    if (started_)
        std::this_thread::sleep_until(last_ + interval);
    last_ = Clock::now();
    started_ = true;
}

} // namespace qm
