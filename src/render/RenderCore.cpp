#include "render/RenderCore.h"

#include "core/config/IniFile.h"
#include "core/log/Log.h"
#include "core/time/FrameTimeStep.h"
#include "render/RenderDevice.h"
#include "render/RenderSettings.h"
#include "render/PostProcessing.h"
#include "render/ResourceContainer.h"
#include "render/proc/ProceduralTextures.h"
#include "render/proc/RenderTargetContext.h"
#include "render/proc/RenderTargets.h"
#include "render/shader/ShaderSet.h"
#include "render/texture/SplashImage.h"

namespace qm {

RenderCore::RenderCore(RenderDevice& device) : device_(device)
{
    renderList_.setDetails([this] { return device_.current().details; });
    stateCache_.setDeclarations(&declarations_);
    TextureRegistry::setCurrent(&textures_);
    MaterialEnvironment::setCurrent(&materials_);
    gui_.stillFrames.setItemRenderer([this](const StillFrameDataItem& item, double) { drawStillFrameItem(item); });
    targets_ = std::make_unique<RenderTargetContext>(*this);
    post_ = std::make_unique<PostProcessing>(*this);
}

RenderCore::~RenderCore()
{
    if (&MaterialEnvironment::current() == &materials_)
        MaterialEnvironment::setCurrent(nullptr);
    gui_.stillFrames.setItemRenderer(nullptr);
    post_.reset(); // its handles detach from handlers the registry is about to delete
    screenImages_.releaseAll();
    textures_.destroyAll();
    declarations_.release();
}

void RenderCore::syncTextureEnvironment()
{
    TextureEnvironment& env = textures_.environment();
    env.device = device_.device();
    formats_ = gfx::FormatSupport{device_.factory(), device_.adapterOrdinal(), device_.deviceType(),
                                  device_.presentParameters().backBufferFormat};
    env.formats = &formats_;
    env.details = device_.current().details;
    env.quality = device_.current().quality;
    env.horizontalResolution = device_.current().res_width;
    env.resourceLog = resourceLog_;
}

// Overlay items show their image over their rectangle of the virtual screen. The draw sets
// device states itself, so the cache sends everything again afterwards.
void RenderCore::drawStillFrameItem(const StillFrameDataItem& item)
{
    gfx::Device* device = device_.device();
    if (!device || item.texture().empty())
        return;
    screenImages_.draw(*device, item.texture(), item.x(), item.y(), item.width(), item.height(), item.color());
    stateCache_.invalidate();
}

void RenderCore::attachShaders(AppPaths& paths)
{
    shaders_ = std::make_unique<ShaderSet>(paths);
}

bool RenderCore::initForDevice()
{
    stateCache_.setDevice(device_.device());
    device_.setStateCache(&stateCache_);
    syncTextureEnvironment();
    stateCache_.init(device_.current().details == 0);
    stateCache_.applyDefaults(device_.current().aa > 0);
    gui_.stillFrames.clearDeviceBuffer();
    clearStillFrameSlots();
    // A package that fails to load is reported; the renderer goes on without shaders.
    if (shaders_) {
        shaders_->package().setResourceLog(resourceLog_);
        shaders_->initForDevice(stateCache_, device_.isFixedPipeline());
    }
    materials_.attach(*this);
    return true;
}

bool RenderCore::initResources(IniFile& config)
{
    splashFile_ = splashFileName(config);
    syncTextureEnvironment();
    registerProceduralTextures(textures_);
    registerRenderTargets(textures_, *targets_);
    targets_->readSettings(config);
    readRenderSettings(config);
    materials_.shadowOffset = renderSettings().shadow_offset;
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
    forManagers({RenderResourceSlot::Model, RenderResourceSlot::Sprite, RenderResourceSlot::Particle},
        [](RenderResourceManager& m) { m.allocateReferenced(); });
    return true;
}

void RenderCore::deallocate()
{
    if (resourceLog_)
        Log::systemInfo("Deallocate render core data");
    environment_.resetDevice();
    declarations_.release();
    gui_.stillFrames.releaseDeviceResources();
    gui_.flags &= ~(GuiSystem::kVertexBuffer | GuiSystem::kDeviceRestored);
    screenImages_.releaseDevice();
    textures_.deallocateAll();
    forManagers({RenderResourceSlot::Light, RenderResourceSlot::Scene, RenderResourceSlot::Model,
                    RenderResourceSlot::Sprite, RenderResourceSlot::Movie, RenderResourceSlot::Particle,
                    RenderResourceSlot::Font},
        [](RenderResourceManager& m) { m.deallocateAll(); });
    targets_->releaseDevice();
    if (shaders_)
        shaders_->releaseDeviceObjects();
    // The cache names objects of the device about to go.
    stateCache_.invalidate();
    allocated_ = false;
}

void RenderCore::updateFrame(const FrameTimeStep& frame)
{
    syncTextureEnvironment();
    textures_.updateUnloading(frame.real.step, float(frame.real.time));
    forManagers({RenderResourceSlot::Model, RenderResourceSlot::Sprite, RenderResourceSlot::Movie,
                    RenderResourceSlot::Particle, RenderResourceSlot::Scene},
        [&frame](RenderResourceManager& m) { m.collectGarbage(frame); });
}

void RenderCore::removePostEffects(bool bloom, bool depth)
{
    post_->remove(bloom, depth);
}

bool RenderCore::renderPostEffects()
{
    return post_->render();
}

void RenderCore::resetBatchAndAllocationFlags()
{
    environment_.batch().reset();
    textures_.clearAllAllocated();
    forManagers({RenderResourceSlot::Model, RenderResourceSlot::Sprite, RenderResourceSlot::Movie,
                    RenderResourceSlot::Particle, RenderResourceSlot::Scene},
        [](RenderResourceManager& m) { m.clearAllAllocated(); });
}

void RenderCore::releaseUnreferenced()
{
    textures_.releaseUnreferenced();
    forManagers({RenderResourceSlot::Model, RenderResourceSlot::Sprite, RenderResourceSlot::Movie,
                    RenderResourceSlot::Particle, RenderResourceSlot::Scene},
        [](RenderResourceManager& m) { m.releaseUnreferenced(); });
}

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
    if (shaders_)
        shaders_->release();
    gui_.stillFrames.clear();
    stillFrameSlots_.fill(nullptr);
    screenImages_.releaseAll();
    forManagers({RenderResourceSlot::Light, RenderResourceSlot::Scene, RenderResourceSlot::Model,
                    RenderResourceSlot::Sprite, RenderResourceSlot::Movie, RenderResourceSlot::Particle,
                    RenderResourceSlot::Font},
        [](RenderResourceManager& m) { m.releaseAll(); });
}

void RenderCore::setResourceManager(RenderResourceSlot slot, RenderResourceManager* manager)
{
    managers_[size_t(slot)] = manager;
}

RenderResourceManager* RenderCore::resourceManager(RenderResourceSlot slot) const
{
    return managers_[size_t(slot)];
}

template <typename Op>
void RenderCore::forManagers(std::initializer_list<RenderResourceSlot> slots, Op op)
{
    for (const RenderResourceSlot slot : slots) {
        if (RenderResourceManager* manager = managers_[size_t(slot)])
            op(*manager);
    }
}

void RenderCore::commitDrawState()
{
    if (shaders_)
        shaders_->commit();
    stateCache_.flushAll();
}

bool RenderCore::presentStillFrames()
{
    if (!device_.beginFrame())
        return false;
    gui_.stillFrames.render(0.0);
    return device_.endSceneAndPresent();
}

// The splash is one still frame over the whole virtual screen, shown for one frame: the file
// named by [game] splash (default "splash_screen.dds") beside the program, registered as the
// loose file texture "splash_screen". Without the file nothing is drawn.
bool RenderCore::showSplash()
{
    syncTextureEnvironment();
    registerSplashImage(textures_, splashFile_, splashFolder_);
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
    screenImages_.release("splash_screen");
    return shown;
}

} // namespace qm
