#include "render/FramePacer.h"

#include "platform/gfx/Caps.h"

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

uint32_t FramePacer::pacedRate(uint32_t presentationInterval, uint32_t refreshHz)
{
    const uint32_t refresh = refreshHz ? refreshHz : 60;
    switch (presentationInterval) {
    case gfx::interval::Immediate: return 0;
    case gfx::interval::Two: return refresh / 2;
    case gfx::interval::Three: return refresh / 3;
    case gfx::interval::Four: return refresh / 4;
    default: return refresh; // Default and One wait for every vertical blank
    }
}

} // namespace qm
