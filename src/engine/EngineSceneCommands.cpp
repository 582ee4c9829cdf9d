// The engine's scene services: playing scene sounds, light sets, the scene's physics
// elements, the rain map's generation and the aim objects.
#include "engine/EngineCore.h"

#include "audio/Sound.h"
#include "camera/SceneCamera.h"
#include "core/log/Log.h"
#include "engine/GameState.h"
#include "input/InputManager.h"
#include "input/InputVirtualDevices.h"
#include "objects/ObjectHandle.h"
#include "physics/PhysicsModel.h"
#include "physics/PhysicsScene.h"
#include "scene/Scene.h"
#include "scene/parts/SceneWaypointsPart.h"
#include "scene/waypoint/KzPose.h"

namespace qm {

namespace {

// The physics scene's own model: the one without an owner.
PhysicsModel* scenePhysicsModel(const PhysicsScene& physics)
{
    // The scene lists its models as handle ids. An id that doesn't resolve to a PhysicsModel is
    // passed over, and the first model without an owner is taken.
    for (uint32_t id : physics.models()) {
        auto* model = dynamic_cast<PhysicsModel*>(resolveObjectHandle(id));
        if (model && !model->ownerObject())
            return model;
    }
    return nullptr;
}

} // namespace

bool EngineCore::playSceneSound(int32_t channel, const char* name, const char* soundName, uint32_t flags)
{
    // Only a sound that couldn't be created is logged here; one that was created but doesn't start
    // just makes the result false.
    Sound* created = createSceneSound(channel, name, soundName, flags);
    if (!created)
        return Log::error("can't play sound [%s]: Sound not created", name ? name : "");
    return created->play(false);
}

bool EngineCore::setSceneLightSet(const char* trigger, const char* lightSet, int32_t mode)
{
    Scene* scene = currentScene();
    if (!scene)
        return Log::error("Can't set scene lightset: Create scene first");
    const char* name = lightSet ? lightSet : "";
    // The trigger argument picks one of three targets. Null sets the scene's default light set,
    // the name of a trigger waypoint sets the light set of that area, and any other name is taken
    // as a camera's.
    if (!trigger)
        return scene->setDefaultLightSet(name, mode);
    // In the 2d screen mode a trigger name may be a camera's: no report.
    const bool report = !(engineFlags & ENGINE_CAMERA_MODE_B);
    // The search fills both of these, but only its success matters here: the area is passed on by
    // name.
    Pose pose;
    Vector3 extents;
    const SceneWaypointsPart* waypoints = scene->waypoints();
    // A scene without a waypoints part can't have the trigger, so the name goes to the camera call
    // below.
    if (waypoints && waypoints->find(KzPose::TYPE_TRIGGER, trigger, report, pose, extents))
        return scene->setAreaLightSet(mode, trigger, name);
    return scene->setCameraLightSet(mode, name, trigger);
}

bool EngineCore::setScenePhysicsVisible(const char* element, bool visible)
{
    const Scene* scene = currentScene();
    if (!scene)
        return Log::error("Can't change scene physics elements visibility: Create scene first");
    PhysicsScene* physics = scene->physicsScene();
    // No physics scene and no ownerless model end in the same message, as neither leaves anything
    // to show or hide.
    PhysicsModel* model = physics ? scenePhysicsModel(*physics) : nullptr;
    if (!model)
        return Log::error("Can't change scene physics elements visibility: Create scene physics model first");
    return model->Visible(visible, element);
}

bool EngineCore::generateRainMap()
{
    Scene* scene = currentScene();
    if (!scene)
        return Log::error("Can't generate rain map: load scene first");
    if (!scene->generateRainMap())
        return Log::error("Fail to generate rain map");
    return true;
}

// Turns the virtual cursor's position into a ray through the active camera and lets the scene find
// the aim along it.
bool EngineCore::catchAim()
{
    Scene* scene = currentScene();
    if (!scene)
        return Log::error("Can't update current scene aim point: load scene first");
    const auto* camera = dynamic_cast<const SceneCamera*>(scene->activeCamera());
    // Without a SceneCamera, input or physics there is nothing to cast with, so the result is
    // false; only a missing scene is logged.
    if (!camera || !input || !scene->physicsScene())
        return false;
    const InputVirtualPointer& cursor = input->virtualDevices().cursor;
    Vector3 origin;
    Vector3 direction;
    camera->screenToRay(cursor.x, cursor.y, origin, direction);
    return scene->catchAim(origin, direction);
}

// The target is a model of the scene, else a waypoint of that name.
bool EngineCore::alignAim(const char* target)
{
    Scene* scene = currentScene();
    if (!scene)
        return Log::error("Can't align current scene aim point: load scene first");
    const char* name = target ? target : "";
    Pose pose;
    // A model wins over a waypoint of the same name. One that is found but can't give its world
    // matrix counts as missing, and the waypoint is tried instead. That search is asked to report
    // a failure, so none is logged here.
    if (GameObject* model = scene->findModel(name); !model || !model->worldMatrix(pose)) {
        const KzPose* waypoint = scene->findWaypoint(name, true);
        if (!waypoint)
            return false;
        pose = waypoint->pose;
    }
    // Only the position is used; the target's rotation has no effect on the aim.
    return scene->alignAim(pose.translation);
}

} // namespace qm
