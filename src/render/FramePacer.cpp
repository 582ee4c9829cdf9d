/*
 * Holds the caller until one refresh interval has passed since the previous wait ended, reading
 * time and sleeping through two injected functions. pacedRate works out a rate separately: its 0
 * means unpaced, whereas wait takes 0 as 60 Hz, so an unpaced caller has to skip wait.
 */
#include "render/FramePacer.h"

#include "platform/gfx/Caps.h"

#include <thread>
#include <utility>

namespace qm {

FramePacer::FramePacer()
    : FramePacer(Clock::now, [](Clock::time_point until) { std::this_thread::sleep_until(until); })
{
}

FramePacer::FramePacer(Now now, SleepUntil sleepUntil) : now_(std::move(now)), sleepUntil_(std::move(sleepUntil))
{
}

void FramePacer::wait(uint32_t hertz)
{
    const auto interval = std::chrono::microseconds(1000000 / (hertz ? hertz : 60));
    if (started_ && now_() < last_ + interval)
        sleepUntil_(last_ + interval);
    // Read again after the sleep, so a late frame moves the next deadline along and later frames
    // do not rush to catch up.
    last_ = now_();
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
