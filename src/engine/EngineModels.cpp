#include "engine/EngineCore.h"

#include "model/ModelDataManager.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "render/RenderResourceManager.h"

namespace qm {

namespace {

// The device mesh models are allocated and drawn on, as it is at the time of the call.
MeshDevice meshDevice(RenderDevice& device, RenderCore& core)
{
    MeshDevice out;
    out.target.device = device.device();
    out.target.fixedPipeline = device.hasDevice() && device.isFixedPipeline();
    out.cache = &core.stateCache();
    out.commit = [&core] { core.commitDrawState(); };
    return out;
}

} // namespace

// The engine owns the model resources; the render core reaches them through its slot.
void EngineCore::connectModels()
{
    ModelServices services;
    services.device = [this] { return meshDevice(*renderDevice, *renderCore); };
    modelData = std::make_unique<ModelDataManager>(*resources, std::move(services));
    modelDataSlot_ = std::make_unique<RenderResourceManagerOf<ModelDataManager>>(*modelData);
    renderCore->setResourceManager(RenderResourceSlot::Model, modelDataSlot_.get());
}

// Before the resource context goes: the records name it.
void EngineCore::disconnectModels()
{
    if (renderCore)
        renderCore->setResourceManager(RenderResourceSlot::Model, nullptr);
    modelDataSlot_.reset();
    modelData.reset();
}

} // namespace qm
