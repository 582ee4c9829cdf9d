#include "engine/EngineCore.h"

#include "model/ModelDataManager.h"
#include "render/RenderCore.h"
#include "render/RenderResourceManager.h"

namespace qm {

// The engine owns the model resources; the render core reaches them through its slot.
void EngineCore::connectModels()
{
    modelData = std::make_unique<ModelDataManager>(*resources);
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
