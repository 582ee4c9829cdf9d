#include "engine/EngineCore.h"

#include "engine/DebugSwitches.h"
#include "engine/EngineScenes.h"
#include "model/ModelDataManager.h"
#include "pathfind/KzModelGrid.h"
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
    services.lights = &scenes->modelLights;
    modelData = std::make_unique<ModelDataManager>(*resources, std::move(services));
    // Walk grids load as models of kind 2; the model library does not know path finding.
    modelData->factory().registerKind(KzModel::KIND_GRID, [this] {
        auto model = std::make_unique<KzModelGrid>();
        model->grid.setReleaseLog((debugFlags & DEBUG_RESOURCE_LOG) != 0);
        return model;
    });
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
