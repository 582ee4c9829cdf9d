#include "render/RenderCore.h"

namespace qm {

bool RenderCore::initForDevice()
{
    return true;
}

bool RenderCore::initResources()
{
    return true;
}

bool RenderCore::allocateRenderObjects()
{
    allocated_ = true;
    return true;
}

void RenderCore::showSplash() {}

void RenderCore::updateFrame(const FrameTimeStep&) {}

void RenderCore::renderFrame()
{
    ++framesRendered_;
}

void RenderCore::deallocate()
{
    allocated_ = false;
}

void RenderCore::shutdown() {}

} // namespace qm
