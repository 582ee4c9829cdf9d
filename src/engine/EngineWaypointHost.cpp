#include "engine/EngineWaypointHost.h"

#include "engine/EngineCore.h"
#include "model/Model.h"

namespace qm {

Scene* EngineWaypointHost::currentScene()
{
    return engine_.currentScene();
}

std::string EngineWaypointHost::modelResourceName(const GameObject& model) const
{
    const auto* object = dynamic_cast<const Model*>(&model);
    return object ? object->resource().name() : model.name();
}

} // namespace qm
