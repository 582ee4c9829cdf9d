#include "render/RenderDevice.h"

#include <thread>

namespace qm {

bool RenderDevice::connect()
{
    connected_ = true;
    return true;
}

bool RenderDevice::createDevice()
{
    hasDevice_ = connected_;
    return hasDevice_;
}

void RenderDevice::releaseDevice()
{
    hasDevice_ = false;
}

// Presents at the display's pace, as a device waiting for the vertical blank does.
void RenderDevice::endSceneAndPresent()
{
    using Clock = std::chrono::steady_clock;
    const auto now = Clock::now();
    if (nextPresent_ < now - kFrameInterval)
        nextPresent_ = now;
    nextPresent_ += kFrameInterval;
    std::this_thread::sleep_until(nextPresent_);
}

void RenderDevice::requestQuit()
{
    if (quitRequest_)
        quitRequest_();
}

} // namespace qm
