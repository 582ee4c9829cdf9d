/*
 * Wires the model library into the engine and lets scenes build models from it. Connecting creates
 * the resource manager, the host and the target, character and controller services, and hands
 * several of them out as raw pointers through global setters while the engine keeps ownership.
 * Disconnecting withdraws each such pointer before its object dies. The scene functions at the end
 * draw on the same resource manager and host, so creating a model gives null until both exist.
 */
#include "engine/EngineCore.h"

#include "control/ControllerScript.h"
#include "control/ModelController.h"

#include "engine/DebugSwitches.h"
#include "engine/EngineModelHost.h"
#include "engine/EngineScenes.h"
#include "engine/EngineCharacterWorld.h"
#include "engine/EngineTargetWorld.h"
#include "model/Model.h"
#include "model/ModelDataManager.h"
#include "model/ObjectScript.h"
#include "pathfind/KzModelGrid.h"
#include "pathfind/PathFindSettings.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "render/RenderResourceManager.h"
#include "render/proc/RenderTargetContext.h"
#include "script/ScriptHost.h"
#include "script/ScriptRegistrations.h"
#include "scene/Scene.h"

namespace qm {

// The engine owns the model resources; the render core reaches them through its slot.
void EngineCore::connectModels()
{
    ModelServices services;
    // Looked up at each call, not stored here, so the device and the render core must exist
    // whenever a model resource asks for its device.
    services.device = [this] { return engineMeshDevice(*renderDevice, *renderCore); };
    // A plain pointer into the scenes object, which must therefore exist before this runs.
    services.lights = &scenes->modelLights;
    modelData = std::make_unique<ModelDataManager>(*resources, std::move(services));
    // Walk grids load as models of kind 2; the model library does not know path finding.
    modelData->factory().registerKind(KzModel::KIND_GRID, [this] {
        // The log flag is read as each grid is made, so changing debugFlags later affects only
        // grids created after the change.
        auto model = std::make_unique<KzModelGrid>();
        model->grid.setReleaseLog((debugFlags & DEBUG_RESOURCE_LOG) != 0);
        return model;
    });
    modelHost = std::make_unique<EngineModelHost>(*this);
    scriptHost->registrations().set(ScriptRegistrations::kObject, &registerObjectScriptClass);
    // Movement controllers are built above the models, which reach them through this factory.
    setModelControllerFactory(&createModelController);
    targetWorld = std::make_unique<EngineTargetWorld>(*this);
    setTargetWorld(targetWorld.get());
    characterHooks = std::make_unique<EngineCharacterWorld>(*this);
    setCharacterWorld(characterHooks.get());
    setPathFindConfig(config.get());
    // Captures the host pointer itself, as the callback runs later, when a script state is handed
    // to it.
    scriptHost->registrations().set(ScriptRegistrations::kController, [host = scriptHost.get()](lua_State* state) {
        registerControllerScriptClass(state, host);
    });
    // The depth-of-field target shows the current scene's models.
    renderCore->renderTargets().drawDepthOfFieldDepth = [this] {
        // The scene is asked for at each draw, so a scene change needs no new hook.
        renderCore->renderList().renderDepthPass(currentScene());
    };
    // The render core gets only a raw pointer to this adapter, which is itself built over
    // modelData. That is why disconnectModels clears the slot, then the adapter, then the data.
    modelDataSlot_ = std::make_unique<RenderResourceManagerOf<ModelDataManager>>(*modelData);
    renderCore->setResourceManager(RenderResourceSlot::Model, modelDataSlot_.get());
}

// Before the resource context goes: the records name it.
void EngineCore::disconnectModels()
{
    // The render core may already be gone. While it lives, its slot must be emptied before the
    // adapter is destroyed, or it would keep a dangling pointer.
    if (renderCore)
        renderCore->setResourceManager(RenderResourceSlot::Model, nullptr);
    modelDataSlot_.reset();
    modelData.reset();
    modelHost.reset();
    // The global pointer is cleared first, so that nothing can reach the target world through it
    // during or after destruction. The character world below follows the same order.
    setTargetWorld(nullptr);
    targetWorld.reset();
    setCharacterWorld(nullptr);
    characterHooks.reset();
    setPathFindConfig(nullptr);
}

GameObject* EngineScenes::createModel(Scene& scene, const char* dataName, const char* name)
{
    if (!engine_.modelData || !engine_.modelHost)
        return nullptr;
    return Model::createModel(*engine_.modelHost, scene.id(), engine_.modelData->findOrCreate(dataName), name);
}

GameObject* EngineScenes::createModelForLoading(Scene& scene, const char* dataName)
{
    if (!engine_.modelData || !engine_.modelHost)
        return nullptr;
    // Differs from createModel in passing no name and a final true, which marks the object as made
    // for loading.
    return Model::createModel(*engine_.modelHost, scene.id(), engine_.modelData->findOrCreate(dataName), nullptr,
                              true);
}

bool EngineScenes::initializeModel(GameObject& model, const Pose& pose, uint32_t flag)
{
    // The cast is unchecked: the object must really be a Model, as one from createModel is. The
    // same holds for the two functions below.
    return static_cast<Model&>(model).create(pose, flag);
}

void EngineScenes::applyModelProperty(GameObject& model, const ModelProperty& property)
{
    static_cast<Model&>(model).applyProperty(property);
}

void EngineScenes::applyModelLightSet(GameObject& model, const LightSet& set)
{
    static_cast<Model&>(model).takeLightSet(set);
}

} // namespace qm
