// The engine's answers to scene members about the current scene.
#include "engine/EngineCore.h"

#include "core/log/Log.h"
#include "core/math/Pose.h"
#include "objects/ObjectHandle.h"
#include "scene/Scene.h"

#include "scene/sprite/Sprite.h"

#include <algorithm>

namespace qm {

uint32_t EngineCore::mainCharacter() const
{
    const Scene* scene = currentScene();
    if (!scene) {
        Log::error("Can't get main character: load scene first");
        return 0;
    }
    return scene->mainCharacter();
}

// Flagging the model, realigning the view and resetting its controller come with the models
// and cameras.
bool EngineCore::onMainCharacterSet(const FrameTimeStep&)
{
    return currentScene() != nullptr;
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
    return scene ? scene->createParticle(name, effect, {1.0f, 1.0f, 1.0f}, pose) : nullptr;
}

GameObject* EngineCore::createModel(const char* model, const char* name, const Pose& placement, uint32_t flag)
{
    Scene* scene = currentScene();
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
    auto* sprite = scene && !screen.empty() ? dynamic_cast<Sprite*>(scene->findSprite(screen.c_str())) : nullptr;
    if (!sprite)
        return true;
    const std::vector<int32_t>& list =
        object.kind() == GO_PARTICLE ? sprite->particleHideList() : sprite->objectHideList();
    return std::find(list.begin(), list.end(), object.id()) == list.end();
}

} // namespace qm
