// The engine's answers to scene members about the current scene.
#include "engine/EngineCore.h"

#include "core/log/Log.h"
#include "camera/CameraEye.h"
#include "core/math/Pose.h"
#include "core/time/FrameTimeStep.h"
#include "input/InputManager.h"
#include "model/Model.h"
#include "model/ModelController.h"
#include "objects/ObjectHandle.h"
#include "scene/Scene.h"

#include "scene/sprite/Sprite.h"

#include <algorithm>
#include <optional>

namespace qm {

uint32_t EngineCore::mainCharacter() const
{
    const Scene* scene = currentScene();
    // A missing scene is reported here, so callers such as mainController need no message of their
    // own for it.
    if (!scene) {
        Log::error("Can't get main character: load scene first");
        return 0;
    }
    return scene->mainCharacter();
}

ModelController* EngineCore::mainController() const
{
    const uint32_t id = mainCharacter();
    // Id 0 ends the lookup without a further message.
    if (!id)
        return nullptr;
    auto* model = dynamic_cast<Model*>(resolveObjectHandle(id));
    if (!model) {
        Log::error("Can't get main controller: Set main character first");
        return nullptr;
    }
    // May be null when the model has no controller, so callers must check.
    return model->controller();
}

// The cameras realign to the new main character; its controller's movement starts afresh.
bool EngineCore::onMainCharacterSet(const FrameTimeStep& step)
{
    const Scene* scene = currentScene();
    const auto* model = scene ? dynamic_cast<const Model*>(resolveObjectHandle(scene->mainCharacter())) : nullptr;
    // No scene or no model to follow is not a failure: there is simply nothing to realign.
    if (!model)
        return true;
    Pose heading;
    model->getHeadingPose(heading);
    ModelController* controller = model->controller();
    // Stays empty without a controller, which tells the camera eye that no height is known.
    const std::optional<float> eyeHeight =
        controller ? std::optional<float>(controller->getEyeHeight()) : std::nullopt;
    // The cameras are realigned before the controller is checked, so they follow the new character
    // even when the call then ends in the error below.
    if (input) {
        input->resetCameras(step);
        input->cameraEye().reset(step.real.time, heading, eyeHeight);
    }
    if (!controller)
        return Log::error("Main character without controller: Attach conroller first");
    controller->resetMovement();
    // Uses the height read before resetMovement; it is not asked for again.
    if (input)
        input->cameraEye().resetHeight(step.real.time, eyeHeight);
    return true;
}

SceneWaypointsPart* EngineCore::currentWaypointData() const
{
    const Scene* scene = currentScene();
    return scene ? scene->waypoints() : nullptr;
}

PhysicsScene* EngineCore::currentPhysicsScene() const
{
    const Scene* scene = currentScene();
    return scene ? scene->physicsScene() : nullptr;
}

uint32_t EngineCore::findParticle(const char* name, bool report) const
{
    // A missing scene returns 0 silently even with report set; only a failed search in a scene is
    // logged.
    const Scene* scene = currentScene();
    if (!scene)
        return 0;
    if (GameObject* particle = scene->findParticle(name))
        return makeObjectHandle(particle);
    if (report)
        Log::error("Can't find particle with name [%s]", name ? name : "");
    return 0;
}

GameObject* EngineCore::createParticle(const char* effect, const char* name, const Pose& pose)
{
    Scene* scene = currentScene();
    // The scene takes the name before the effect, the reverse of this method's order; the three
    // ones are fixed for particles made this way.
    return scene ? scene->createParticle(name, effect, {1.0f, 1.0f, 1.0f}, pose) : nullptr;
}

GameObject* EngineCore::createModel(const char* model, const char* name, const Pose& placement, uint32_t flag)
{
    Scene* scene = currentScene();
    // Here the model stays ahead of the name, unlike in createParticle and addLight.
    return scene ? scene->createModel(model, name, placement, nullptr, flag) : nullptr;
}

// Lights stand where their data puts them until the light object takes a pose.
GameObject* EngineCore::addLight(const char* light, const char* name, const Pose&)
{
    Scene* scene = currentScene();
    return scene ? scene->addLight(name, light, false) : nullptr;
}

// The sprite named like the current screen hides the models and particles on its lists.
bool EngineCore::isVisibleOnScreen(const GameObject& object) const
{
    Scene* scene = currentScene();
    const std::string screen = currentScreenName();
    // Without a scene, a current screen or a Sprite of that name, nothing is hidden and the object
    // counts as visible.
    auto* sprite = scene && !screen.empty() ? dynamic_cast<Sprite*>(scene->findSprite(screen.c_str())) : nullptr;
    if (!sprite)
        return true;
    // Particles are checked against their own list and every other kind against the object list.
    // With an object list of 3 and 7, a model with id 7 is hidden and one with id 8 is visible.
    const std::vector<int32_t>& list =
        object.kind() == GO_PARTICLE ? sprite->particleHideList() : sprite->objectHideList();
    return std::find(list.begin(), list.end(), object.id()) == list.end();
}

} // namespace qm
