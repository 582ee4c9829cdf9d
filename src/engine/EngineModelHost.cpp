/*
 * Answers what models ask of their surroundings by passing each request to the scene, physics,
 * lights, renderer, input or animation managers. Requests about a model's scene start at sceneOf,
 * which looks the scene up again on each call instead of keeping a pointer. A missing scene or
 * engine service gives a neutral answer such as null, false, 0 or an empty device, so models need
 * no checks of their own before asking. Two defaults differ: the light mode falls back to 1, and
 * an element without a scene counts as visible.
 */
#include "engine/EngineModelHost.h"

#include "animation/AnimationManagers.h"
#include "animation/ModelAnimator.h"
#include "camera/SceneCamera.h"
#include "core/log/Log.h"
#include "engine/DebugSwitches.h"
#include "engine/EngineCore.h"
#include "input/InputManager.h"
#include "input/InputVirtualDevices.h"
#include "model/Model.h"
#include "model/MorphDataManager.h"
#include "objects/ObjectHandle.h"
#include "objects/ObjectRepository.h"
#include "physics/PhysicsScene.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "render/material/MaterialEnvironment.h"
#include "render/proc/ProcMirror.h"
#include "render/texture/TextureHandle.h"
#include "scene/LightSet.h"
#include "scene/LightSetLibrary.h"
#include "scene/Scene.h"
#include "scene/parts/SceneTrailPart.h"

namespace qm {

namespace {

// The scene flags that show shadow receptors and path-grid debug objects.
constexpr uint32_t kSceneShowsReceptors = 1u << 9;
constexpr uint32_t kSceneShowsGrid = 1u << 11;
// Static, main character, dynamic and dynamic invisible: what hides an action zone.
constexpr uint32_t kOccludingGroups = 0x93;
// While this engine flag is set, cameraMode reports the player mode below whatever mode the engine
// stores.
constexpr uint32_t kCameraCommandsPlay = 0x10;
constexpr int32_t kCameraModePlayer = 11;

} // namespace

// Null comes back when there is no repository, when the id is no longer found, or when it belongs
// to an object that is not a scene. The kind check is what permits the static_cast.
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
    // Light sets come from the engine-wide library, so this works for a model whose scene is gone.
    return engine_.lightSets ? engine_.lightSets->request(name, true) : nullptr;
}

const LightSet* EngineModelHost::dynamicLightSet(const Model& model, const Intersection& volume)
{
    Scene* scene = sceneOf(model);
    // The scene's own light mode is used here, so the set chosen agrees with what lightSetMode
    // reports for the same model.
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

void EngineModelHost::collectLightsOfVolumes(const Model& model, std::span<std::vector<uint32_t>* const> outs,
                                             std::span<const Intersection* const> volumes, const LightSet* set)
{
    // Without a scene the output lists keep whatever they held before the call.
    if (Scene* scene = sceneOf(model))
        scene->collectLightsForObjects(outs, volumes, set);
}

uint32_t EngineModelHost::addLight(const Model& model, const char* name, const char* dataName)
{
    Scene* scene = sceneOf(model);
    GameObject* light = scene ? scene->addLight(name, dataName, false) : nullptr;
    // Models keep a handle instead of a pointer, so a light deleted elsewhere can be noticed when
    // the handle is resolved. 0 stands for no light.
    return light ? makeObjectHandle(light) : 0;
}

void EngineModelHost::deleteLight(const Model& model, uint32_t handle)
{
    // A handle that no longer resolves is skipped, so deleting a light that has already gone does
    // nothing. deleteParticle keeps the same rule.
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

// The result points into the device and the core: the cache is the core's own and commit is bound
// to its commitDrawState. Fetch it again for use rather than storing it beyond the life of either
// object.
MeshDevice engineMeshDevice(RenderDevice& device, RenderCore& core)
{
    MeshDevice out;
    out.target = device.bufferTarget();
    out.cache = &core.stateCache();
    out.commit = DrawCommit::of<&RenderCore::commitDrawState>(core);
    return out;
}

MeshDevice EngineModelHost::meshDevice()
{
    // Device and core are both needed; with one missing the caller gets a default MeshDevice
    // rather than a half-filled one.
    if (!engine_.renderDevice || !engine_.renderCore)
        return {};
    return engineMeshDevice(*engine_.renderDevice, *engine_.renderCore);
}

ModelCamera* EngineModelHost::camera(const Model& model)
{
    Scene* scene = sceneOf(model);
    // An active camera of another class than SceneCamera also gives null, so a null result does
    // not prove that the scene has no camera.
    return scene ? dynamic_cast<SceneCamera*>(scene->activeCamera()) : nullptr;
}

int32_t EngineModelHost::cameraMode() const
{
    // With a stored mode of 3 and flag 0x10 set, the answer is 11; once the flag is cleared it is
    // 3 again, because the stored mode is not changed.
    return (engine_.engineFlags & kCameraCommandsPlay) ? kCameraModePlayer : engine_.cameraMode;
}

bool EngineModelHost::fixedScreen() const
{
    return (engine_.engineFlags & ENGINE_CAMERA_MODE_B) != 0;
}

bool EngineModelHost::visibleOnScreen(const Model& model) const
{
    return engine_.isVisibleOnScreen(model);
}

// The virtual cursor on the 1024 x 768 screen the camera projects into.
bool EngineModelHost::cursor(float& x, float& y) const
{
    if (!engine_.input)
        return false;
    const InputVirtualPointer& pointer = engine_.input->virtualDevices().cursor;
    x = pointer.x;
    y = pointer.y;
    return true;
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
    // Only a hit nearer than the asked distance counts: with distance 10, a result of 7.5 is true
    // and 10 is false. Once there is a physics scene, hit is written in either case, so it means
    // something only when the answer is true.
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

bool EngineModelHost::controllerDebug() const
{
    return (engine_.debugFlags & DEBUG_CONTROLLER_LOG) != 0;
}

bool EngineModelHost::findPointWaypoint(const Model& model, const char* name, Pose& out) const
{
    Scene* scene = sceneOf(model);
    // The lookup also fills in extents, which the caller has no use for, so they are dropped.
    Vector3 extents;
    return scene && scene->findWaypointOfKind(0, name, out, extents);
}

// The model is ignored: the trail searched is that of the engine's current scene, which need not
// be the scene the model belongs to.
bool EngineModelHost::findFreeTrailPose(const Model&, Pose& out)
{
    const Scene* scene = engine_.currentScene();
    return scene && scene->trail() && scene->trail()->findFreePose(out);
}

void lightSetColourGroups(const LightSet& set, std::vector<MaterialColorSet>& groups)
{
    // A list of any earlier size ends up with exactly two groups, and the loops overwrite each
    // colour slot below COUNT. The order of sources fixes the meaning of the group index, so it
    // must stay exterior, then interior.
    groups.resize(2);
    const LightSetColours* sources[2] = {&set.exterior, &set.interior};
    for (size_t g = 0; g < groups.size(); ++g)
        for (size_t c = 0; c < LightSetColours::COUNT; ++c) {
            const Vector3& colour = sources[g]->colour[c];
            groups[g].colour[c] = {colour.x, colour.y, colour.z};
        }
}

void EngineModelHost::lightSetColours(const LightSet& set, std::vector<MaterialColorSet>& out) const
{
    lightSetColourGroups(set, out);
}

std::unique_ptr<ModelAnimation> EngineModelHost::createAnimation(Model& model)
{
    // Without the animation managers the model gets no animator; callers must accept null.
    if (!engine_.animation)
        return nullptr;
    return std::make_unique<ModelAnimator>(model, engine_.animation->animations(), &engine_.animation->files());
}

bool EngineModelHost::registerVisibility(Model& model)
{
    Scene* scene = sceneOf(model);
    return scene && scene->visibility().registerObject(model);
}

// With the scene gone there is no visibility data left to unregister from, so the model's index is
// reset here. Otherwise it would keep an index that belonged to the released scene.
void EngineModelHost::unregisterVisibility(Model& model)
{
    if (Scene* scene = sceneOf(model))
        scene->visibility().unregisterObject(model);
    else
        model.setPvsIndex(-1);
}

bool EngineModelHost::updateVisibility(Model& model)
{
    Scene* scene = sceneOf(model);
    return scene && scene->visibility().updateObject(model);
}

bool EngineModelHost::elementVisible(const Model& model, int32_t element) const
{
    Scene* scene = sceneOf(model);
    // Without a scene there is nothing to cull against, so the element is shown. Answering false,
    // as the other visibility calls do, would hide the model's parts.
    return !scene || scene->visibility().elementVisible(model.pvsIndex(), element);
}

void EngineModelHost::setMirrorPlane(const Vector3& point, const Vector3& normal)
{
    TextureHandle* handle = MaterialEnvironment::current().systemTexture(MaterialEnvironment::kProcMirror);
    // The texture may be absent, have no handler, or have one of another class; all three leave
    // mirror null and end in the same log entry.
    auto* mirror = handle ? dynamic_cast<ProcMirror*>(handle->currentHandler()) : nullptr;
    if (!mirror) {
        Log::error("NULL mirror PTR");
        return;
    }
    const float at[3] = {point.x, point.y, point.z};
    const float up[3] = {normal.x, normal.y, normal.z};
    mirror->setMirrorPlane(at, up);
}

void EngineModelHost::registerShadows(Model& model, bool caster, bool receiver)
{
    // The scene receives a handle rather than the model's address, and unregisterShadows
    // identifies the model by a handle made the same way.
    if (Scene* scene = sceneOf(model))
        scene->registerShadowModel(makeObjectHandle(&model), caster, receiver);
}

void EngineModelHost::unregisterShadows(Model& model)
{
    if (Scene* scene = sceneOf(model))
        scene->unregisterShadowModel(makeObjectHandle(&model));
}

AnimationTrackerMapManager* EngineModelHost::trackerMaps()
{
    return engine_.animation ? &engine_.animation->trackerMaps() : nullptr;
}

MorphDataManager* EngineModelHost::morphs()
{
    return engine_.animation ? &engine_.animation->morphs() : nullptr;
}

} // namespace qm
