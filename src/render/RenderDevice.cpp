#include "render/RenderDevice.h"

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

void RenderDevice::endSceneAndPresent() {}

void RenderDevice::requestQuit()
{
    if (quitRequest_)
        quitRequest_();
}

} // namespace qm
