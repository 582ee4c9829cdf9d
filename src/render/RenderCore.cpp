#include "render/RenderCore.h"

#include "core/config/IniFile.h"
#include "core/log/Log.h"
#include "render/RenderDevice.h"
#include "render/RenderSettings.h"

namespace qm {

RenderCore::RenderCore(RenderDevice& device) : device_(device)
{
    renderList_.setDetails([this] { return device_.current().details; });
    stateCache_.setDeclarations(&declarations_);
}

RenderCore::~RenderCore()
{
    declarations_.release();
}

bool RenderCore::initForDevice()
{
    stateCache_.setDevice(device_.device());
    device_.setStateCache(&stateCache_);
    stateCache_.init(device_.current().details == 0);
    stateCache_.applyDefaults(device_.current().aa > 0);
    gui_.stillFrames.clearDeviceBuffer();
    clearStillFrameSlots();
    return true;
}

bool RenderCore::initResources(IniFile& config)
{
    readRenderSettings(config);
    return true;
}

bool RenderCore::allocateRenderObjects()
{
    stateCache_.setDevice(device_.device());
    declarations_.create(device_.device(), device_.isFixedPipeline());
    if (gui_.flags & GuiSystem::kVertexBuffer)
        Log::error("Can't allocate stillframe twice");
    else if (gui_.stillFrames.createStillFrameVertexBuffer(device_.device()))
        gui_.flags |= GuiSystem::kVertexBuffer;
    stateCache_.applyDefaults(device_.current().aa > 0);
    allocated_ = true;
    return true;
}

bool RenderCore::allocateAll(int32_t /*progress*/)
{
    if (!(gui_.flags & GuiSystem::kDeviceRestored) && gui_.stillFrames.restoreDeviceResources())
        gui_.flags |= GuiSystem::kDeviceRestored;
    models_.allocateReferenced();
    return true;
}

void RenderCore::deallocate()
{
    if (resourceLog_)
        Log::systemInfo("Deallocate render core data");
    declarations_.release();
    gui_.stillFrames.releaseDeviceResources();
    gui_.flags &= ~(GuiSystem::kVertexBuffer | GuiSystem::kDeviceRestored);
    // The cache names objects of the device about to go.
    stateCache_.invalidate();
    allocated_ = false;
}

void RenderCore::updateFrame(const FrameTimeStep& /*frame*/) {}

void RenderCore::removePostEffects(bool /*bloom*/, bool /*depth*/) {}

bool RenderCore::renderPostEffects()
{
    return true;
}

void RenderCore::resetBatchAndAllocationFlags() {}

void RenderCore::releaseUnreferenced() {}

void RenderCore::clearStillFrameSlots()
{
    for (StillFrameDataItem*& item : stillFrameSlots_) {
        if (item)
            gui_.stillFrames.remove(item);
        item = nullptr;
    }
}

void RenderCore::shutdown()
{
    deallocate();
    gui_.stillFrames.clear();
    stillFrameSlots_.fill(nullptr);
}

void RenderCore::commitDrawState()
{
    stateCache_.flushAll();
}

bool RenderCore::presentStillFrames()
{
    if (!device_.beginFrame())
        return false;
    gui_.stillFrames.render(0.0);
    return device_.endSceneAndPresent();
}

// The splash is one still frame over the whole virtual screen, shown for one frame. The
// texture registry registers the file named by [game] splash (default "splash_screen.dds")
// under the name "splash_screen" before the item is drawn; the overlay's item renderer
// draws it.
bool RenderCore::showSplash()
{
    if (!(gui_.flags & GuiSystem::kVertexBuffer)) {
        if (!gui_.stillFrames.createStillFrameVertexBuffer(device_.device()))
            return false;
        gui_.flags |= GuiSystem::kVertexBuffer;
    }
    StillFrameDataItem* splash = gui_.stillFrames.create("splash");
    splash->setTexture("splash_screen");
    splash->setRect(0, 0, 1024, 768);
    declarations_.create(device_.device(), device_.isFixedPipeline());
    const bool shown = presentStillFrames();
    gui_.stillFrames.remove(splash);
    return shown;
}

} // namespace qm
