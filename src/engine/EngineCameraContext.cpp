/*
 * Answers what scene cameras ask of the engine by reading its members at the moment of the call,
 * so a change of scene, mode or input needs no notice here. Where an engine member or scene object
 * is missing, the methods give null, false or a fallback, or do nothing, and the camera code has
 * to cope with that. Methods with output parameters return whether they were filled, and leave
 * them untouched on false.
 */
#include "engine/EngineCameraContext.h"

#include "camera/CameraSettings.h"
#include "core/config/IniFile.h"
#include "core/log/Log.h"
#include "engine/EngineCore.h"
#include "engine/EngineScenes.h"
#include "game/ScriptWorld.h"
#include "engine/GameState.h"
#include "input/InputManager.h"
#include "input/InputVirtualDevices.h"
#include "model/Model.h"
#include "objects/ObjectHandle.h"
#include "physics/PhysicsScene.h"
#include "render/RenderDevice.h"
#include "scene/Scene.h"
#include "scene/sprite/Sprite.h"
#include "script/ScriptHost.h"

namespace qm {

namespace {

// The fog end of the scene's render values doubles as the near-object distance.
constexpr int kFogEndSetting = 8;

} // namespace

int32_t EngineCameraContext::cameraMode() const
{
    return engine_.cameraMode;
}

bool EngineCameraContext::commandsPlaying() const
{
    return (engine_.engineFlags & ENGINE_CAMERA_FORCED) != 0;
}

float EngineCameraContext::configuredFieldOfView(bool commandPlayback) const
{
    // The base class supplies the value while there is no configuration. The qm:: below is needed
    // because this member hides the free function of the same name.
    if (!engine_.config)
        return CameraContext::configuredFieldOfView(commandPlayback);
    return qm::configuredFieldOfView(*engine_.config, commandPlayback);
}

FreeCamera* EngineCameraContext::freeCamera()
{
    return engine_.input ? &engine_.input->freeCamera() : nullptr;
}

CameraEye* EngineCameraContext::cameraEye()
{
    return engine_.input ? &engine_.input->cameraEye() : nullptr;
}

CameraPoseSmoother* EngineCameraContext::poseSmoother()
{
    return engine_.input ? &engine_.input->poseSmoother() : nullptr;
}

// The facade's lookup logs as it should; without a controller the eye stays in eye space.
const EyeController* EngineCameraContext::mainController()
{
    return controller_.bind(engine_.mainController());
}

// The main character comes as a handle, which may resolve to nothing or to an object that is no
// Model; the cast turns both into null.
bool EngineCameraContext::mainCharacterHeadingPose(Pose& out)
{
    const Scene* scene = engine_.currentScene();
    const auto* model = scene ? dynamic_cast<const Model*>(resolveObjectHandle(scene->mainCharacter())) : nullptr;
    if (!model)
        return false;
    model->getHeadingPose(out);
    return true;
}

bool EngineCameraContext::cursor(float& x, float& y) const
{
    if (!engine_.input)
        return false;
    const InputVirtualPointer& pointer = engine_.input->virtualDevices().cursor;
    x = pointer.x;
    y = pointer.y;
    return true;
}

int32_t EngineCameraContext::actionUnderCursor()
{
    return engine_.actionUnderCursor();
}

// What the handler answers is not used.
void EngineCameraContext::fireWorldEvent(const char* name)
{
    if (engine_.scenes)
        engine_.scenes->world().fireEvent(ScriptWorld::eventNumber(name));
}

bool EngineCameraContext::screenSpritePose(Pose& out)
{
    Scene* scene = engine_.currentScene();
    const std::string screen = engine_.currentScreenName();
    // An empty screen name skips the lookup but still ends in the error below.
    auto* sprite = dynamic_cast<Sprite*>(scene && !screen.empty() ? scene->findSprite(screen.c_str()) : nullptr);
    if (!sprite) {
        Log::error("Can't find game sprite with name [%s]", screen.c_str());
        return false;
    }
    // The sprite's placement: its object answers no world-matrix query.
    out = sprite->pose();
    return true;
}

bool EngineCameraContext::raycastClosest(const Vector3& origin, const Vector3& direction, float distance,
                                         uint32_t groups, float& hit)
{
    Scene* scene = engine_.currentScene();
    PhysicsScene* physics = scene ? scene->physicsScene() : nullptr;
    if (!physics)
        return false;
    Vector3 normal;
    // The surface normal is dropped. The true returned below means that the query ran, not that
    // something was hit; the caller has to judge that from hit.
    hit = physics->raycastClosest(origin, direction, normal, distance, groups);
    return true;
}

float EngineCameraContext::nearObjectDistance() const
{
    // Starts at 3000, the ninth entry of the engine's default render settings, until those are
    // changed.
    return engine_.sceneRenderSettings[kFogEndSetting];
}

void EngineCameraContext::setClipPlane(const float* plane)
{
    if (engine_.renderDevice)
        engine_.renderDevice->setClipPlane(plane);
}

void EngineCameraContext::logScriptErrorHeader()
{
    if (engine_.scriptHost)
        engine_.scriptHost->traceCall();
}

} // namespace qm
