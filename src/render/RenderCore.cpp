#include "render/RenderCore.h"

#include "core/config/IniFile.h"
#include "core/log/Log.h"
#include "core/time/FrameTimeStep.h"
#include "platform/gfx/Device.h"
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
    targets_ = std::make_unique<RenderTargetContext>(*this);
    post_ = std::make_unique<PostProcessing>(*this);
}

RenderCore::~RenderCore()
{
    if (&MaterialEnvironment::current() == &materials_)
        MaterialEnvironment::setCurrent(nullptr);
    post_.reset(); // its handles detach from handlers the registry is about to delete
    // The overlay's items hold texture handles of the registry about to go.
    overlay_.reset();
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

void RenderCore::setOverlay(std::unique_ptr<StillFrameOverlay> overlay)
{
    overlayPlugged_ = overlay != nullptr;
    overlay_ = overlay ? std::move(overlay) : std::make_unique<StillFrameOverlay>();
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
    overlay_->forgetDeviceObjects();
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
    // Texture creation and the procedural maps follow the device that exists now.
    syncTextureEnvironment();
    stateCache_.setDevice(device_.device());
    declarations_.create(device_.device(), device_.isFixedPipeline());
    if (overlay_->hasVertexBuffer()) {
        Log::error("Can't allocate stillframe twice");
    } else {
        overlay_->createConsoleLines();
        overlay_->createVertexBuffer();
    }
    restoreDeviceState();
    allocated_ = true;
    return true;
}

// A new or reset device holds its own defaults: it gets the renderer's defaults, and the
// states the drawing code last asked for are asked for again, so that the next frame finds
// the device as the frame before the loss did. The draw settings and stage textures the
// shader set had applied go again at the next commit.
void RenderCore::restoreDeviceState()
{
    const DeviceStateCache::Wanted wanted = stateCache_.wanted();
    stateCache_.applyDefaults(device_.current().aa > 0);
    stateCache_.want(wanted);
    if (shaders_)
        shaders_->resetFrame();
}

bool RenderCore::allocateAll(int32_t /*progress*/)
{
    overlay_->restoreDeviceResources();
    if (device_.device())
        environment_.allocate(device_.bufferTarget());
    forManagers({RenderResourceSlot::Model, RenderResourceSlot::Sprite, RenderResourceSlot::Particle},
        [](RenderResourceManager& m) { m.allocateReferenced(); });
    return true;
}

void RenderCore::deallocate()
{
    if (resourceLog_)
        Log::systemInfo("Deallocate render core data");
    unbindDeviceObjects();
    environment_.resetDevice();
    declarations_.release();
    overlay_->releaseDeviceResources();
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
    // Nothing may create textures on the device about to go.
    textures_.environment().device = nullptr;
    allocated_ = false;
}

// The device keeps what is bound to it alive, and refuses a reset while an object of its
// default pool lives.
void RenderCore::unbindDeviceObjects()
{
    gfx::Device* device = device_.device();
    if (!device)
        return;
    for (uint32_t stage = 0; stage < 16; ++stage)
        device->setTexture(stage, nullptr);
    device->setStreamSource(0, nullptr, 0, 0);
    device->setIndices(nullptr);
}

bool RenderCore::restoreAfterRecreate()
{
    allocateRenderObjects();
    const bool allocated = allocateAll(1);
    if (allocated)
        allocateReferencedTextures();
    return allocated;
}

void RenderCore::updateFrame(const FrameTimeStep& frame)
{
    syncTextureEnvironment();
    textures_.updateUnloading(frame.real.step, float(frame.real.time));
    forManagers({RenderResourceSlot::Model, RenderResourceSlot::Sprite, RenderResourceSlot::Movie,
                    RenderResourceSlot::Particle, RenderResourceSlot::Scene},
        [&frame](RenderResourceManager& m) { m.collectGarbage(frame); });
}

bool RenderCore::allocateReferencedTextures()
{
    const bool textures = textures_.allocateAll();
    forManagers({RenderResourceSlot::Movie}, [](RenderResourceManager& m) { m.allocateReferenced(); });
    return textures;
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
    for (OverlayItemHandle& item : stillFrameSlots_) {
        if (item.slot != 0)
            overlay_->removeItem(item);
        item = {};
    }
}

void RenderCore::shutdown()
{
    deallocate();
    if (shaders_)
        shaders_->release();
    overlay_->clear();
    stillFrameSlots_.fill({});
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
    overlay_->render();
    return device_.endSceneAndPresent();
}

// The splash is one still frame over the whole virtual screen, shown for one frame: the file
// named by [game] splash (default "splash_screen.dds") beside the program, registered as the
// loose file texture "splash_screen". Without the file nothing is drawn.
bool RenderCore::showSplash()
{
    syncTextureEnvironment();
    registerSplashImage(textures_, splashFile_, splashFolder_);
    if (!overlay_->hasVertexBuffer() && !overlay_->createVertexBuffer())
        return false;
    const OverlayItemHandle splash = overlay_->createItem("splash");
    OverlayItemPlacement placement;
    placement.texture = "splash_screen";
    overlay_->placeItem(splash, placement);
    declarations_.create(device_.device(), device_.isFixedPipeline());
    const bool shown = presentStillFrames();
    overlay_->removeItem(splash);
    return shown;
}

} // namespace qm
