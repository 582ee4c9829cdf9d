#include "engine/EngineModelHost.h"

#include "camera/SceneCamera.h"
#include "engine/DebugSwitches.h"
#include "engine/EngineCore.h"
#include "model/Model.h"
#include "objects/ObjectHandle.h"
#include "objects/ObjectRepository.h"
#include "physics/PhysicsScene.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "scene/LightSet.h"
#include "scene/LightSetLibrary.h"
#include "scene/Scene.h"

namespace qm {

namespace {

// The scene flags that show shadow receptors and path-grid debug objects.
constexpr uint32_t kSceneShowsReceptors = 1u << 9;
constexpr uint32_t kSceneShowsGrid = 1u << 11;
// Static, main character, dynamic and dynamic invisible: what hides an action zone.
constexpr uint32_t kOccludingGroups = 0x93;
constexpr uint32_t kCameraCommandsPlay = 0x10;
constexpr int32_t kCameraModePlayer = 11;

} // namespace

Scene* EngineModelHost::sceneOf(const Model& model) const
{
    GameObject* object = engine_.objects ? engine_.objects->find(model.parentSceneId()) : nullptr;
    return object && object->kind() == GO_SCENE ? static_cast<Scene*>(object) : nullptr;
}

bool EngineModelHost::hasModelNamed(const Model& model, const char* name) const
{
    Scene* scene = sceneOf(model);
    return scene && scene->findModel(name) != nullptr;
}

GameObject* EngineModelHost::findObject(const Model& model, const char* name) const
{
    Scene* scene = sceneOf(model);
    return scene ? scene->findObject(name) : nullptr;
}

int32_t EngineModelHost::lightSetMode(const Model& model) const
{
    Scene* scene = sceneOf(model);
    return scene ? scene->lightMode() : 1;
}

const LightSet* EngineModelHost::namedLightSet(const char* name)
{
    return engine_.lightSets ? engine_.lightSets->request(name, true) : nullptr;
}

const LightSet* EngineModelHost::dynamicLightSet(const Model& model, const Intersection& volume)
{
    Scene* scene = sceneOf(model);
    return scene ? scene->applyLightSetToObject(volume, scene->lightMode()) : nullptr;
}

const char* EngineModelHost::lightSetName(const LightSet& set) const
{
    return set.name.c_str();
}

bool EngineModelHost::collectLights(const Model& model, std::vector<uint32_t>& out, const Intersection& volume,
                                    const LightSet* set)
{
    Scene* scene = sceneOf(model);
    return scene && scene->collectLightsForObject(out, volume, set);
}

uint32_t EngineModelHost::addLight(const Model& model, const char* name, const char* dataName)
{
    Scene* scene = sceneOf(model);
    GameObject* light = scene ? scene->addLight(name, dataName, false) : nullptr;
    return light ? makeObjectHandle(light) : 0;
}

void EngineModelHost::deleteLight(const Model& model, uint32_t handle)
{
    if (Scene* scene = sceneOf(model); scene && resolveObjectHandle(handle))
        scene->deleteLight(resolveObjectHandle(handle));
}

void EngineModelHost::deleteParticle(const Model& model, uint32_t handle)
{
    if (Scene* scene = sceneOf(model); scene && resolveObjectHandle(handle))
        scene->deleteParticle(resolveObjectHandle(handle));
}

RenderList* EngineModelHost::renderList()
{
    return engine_.renderCore ? &engine_.renderCore->renderList() : nullptr;
}

MeshDevice engineMeshDevice(RenderDevice& device, RenderCore& core)
{
    MeshDevice out;
    out.target.device = device.device();
    out.target.fixedPipeline = device.hasDevice() && device.isFixedPipeline();
    out.cache = &core.stateCache();
    out.commit = [&core] { core.commitDrawState(); };
    return out;
}

MeshDevice EngineModelHost::meshDevice()
{
    if (!engine_.renderDevice || !engine_.renderCore)
        return {};
    return engineMeshDevice(*engine_.renderDevice, *engine_.renderCore);
}

ModelCamera* EngineModelHost::camera(const Model& model)
{
    Scene* scene = sceneOf(model);
    return scene ? dynamic_cast<SceneCamera*>(scene->activeCamera()) : nullptr;
}

int32_t EngineModelHost::cameraMode() const
{
    return (engine_.engineFlags & kCameraCommandsPlay) ? kCameraModePlayer : engine_.cameraMode;
}

// The cursor comes with the input layer; until then no zone is under it.
bool EngineModelHost::cursor(float&, float&) const
{
    return false;
}

bool EngineModelHost::raycastClosest(const Model& model, const Vector3& origin, const Vector3& direction,
                                     float distance, float& hit)
{
    Scene* scene = sceneOf(model);
    PhysicsScene* physics = scene ? scene->physicsScene() : nullptr;
    if (!physics)
        return false;
    Vector3 normal;
    hit = physics->raycastClosest(origin, direction, normal, distance, kOccludingGroups);
    return hit < distance;
}

PhysicsScene* EngineModelHost::physicsScene(const Model& model)
{
    Scene* scene = sceneOf(model);
    return scene ? scene->physicsScene() : nullptr;
}

bool EngineModelHost::receptorDisplay(const Model& model) const
{
    Scene* scene = sceneOf(model);
    return scene && (scene->flags() & kSceneShowsReceptors);
}

bool EngineModelHost::gridDisplay(const Model& model) const
{
    Scene* scene = sceneOf(model);
    return scene && (scene->flags() & kSceneShowsGrid);
}

bool EngineModelHost::animationDebug() const
{
    return (engine_.debugFlags & DEBUG_ANIMATION_EVENT) != 0;
}

} // namespace qm
