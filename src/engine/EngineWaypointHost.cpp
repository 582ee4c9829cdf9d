/*
 * Links waypoint-placed objects to the engine's current scene and to the trigger part of whichever
 * scene the caller passes; a scene without that part gives 0 or false.
 */
#include "engine/EngineWaypointHost.h"

#include "engine/EngineCore.h"
#include "model/Model.h"
#include "scene/Scene.h"
#include "scene/parts/SceneTriggersPart.h"

namespace qm {

Scene* EngineWaypointHost::currentScene()
{
    return engine_.currentScene();
}

std::string EngineWaypointHost::modelResourceName(const GameObject& model) const
{
    // Anything that isn't a Model falls back to its own name.
    const auto* object = dynamic_cast<const Model*>(&model);
    return object ? object->resource().name() : model.name();
}

uint32_t EngineWaypointHost::addStaticTrigger(Scene& scene, const KzPose_Trigger& waypoint)
{
    return scene.triggers() ? scene.triggers()->addStatic(waypoint) : 0;
}

bool EngineWaypointHost::removeTrigger(Scene& scene, GameObject& trigger)
{
    return scene.triggers() && scene.triggers()->remove(trigger);
}

} // namespace qm
