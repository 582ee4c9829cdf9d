/*
 * Lets controller targets look up waypoints and models and query the path grid. Searches by name
 * go through the current scene, while grid queries go from a model's id to the model, then to its
 * own scene and that scene's grid. Ids are resolved on each call, so a model that has gone gives
 * false instead of a stale pointer.
 */
#include "engine/EngineTargetWorld.h"

#include "engine/EngineCore.h"
#include "engine/EngineSceneGrid.h"
#include "model/Model.h"
#include "objects/ObjectHandle.h"
#include "pathgrid/GridBlock.h"
#include "scene/Scene.h"
#include "scene/waypoint/KzPose.h"

namespace qm {

namespace {

const Model* modelOf(uint32_t id)
{
    // dynamic_cast passes null through, so an unknown id and an object of another type both give
    // null.
    return dynamic_cast<const Model*>(resolveObjectHandle(id));
}

// The model's own scene, which need not be the current one.
const Scene* sceneOf(const Model& model)
{
    return dynamic_cast<const Scene*>(resolveObjectHandle(uint32_t(model.parentSceneId())));
}

} // namespace

bool EngineTargetWorld::hasScene() const
{
    return engine_.currentScene() != nullptr;
}

bool EngineTargetWorld::findNearestWaypoint(const char* prefix, const Vector3& position, Pose& out)
{
    return engine_.findNearestWaypoint(prefix, position, out);
}

// The aim objects, then point waypoints, then model waypoints.
bool EngineTargetWorld::findWaypoint(const char* name, Pose& out)
{
    const Scene* scene = engine_.currentScene();
    const KzPose* found = scene ? scene->findWaypoint(name, false) : nullptr;
    // out is changed only on a hit; otherwise the caller's pose stays as it was.
    if (found)
        out = found->pose;
    return found != nullptr;
}

uint32_t EngineTargetWorld::findModel(const char* name)
{
    const Scene* scene = engine_.currentScene();
    const GameObject* object = scene ? scene->findModel(name) : nullptr;
    // 0 means not found, and also covers an object that isn't a Model.
    return object && dynamic_cast<const Model*>(object) ? uint32_t(object->id()) : 0;
}

bool EngineTargetWorld::modelPose(uint32_t id, Pose& out)
{
    const Model* model = modelOf(id);
    if (!model)
        return false;
    out = model->pose();
    return true;
}

bool EngineTargetWorld::gridReady(uint32_t id)
{
    const Model* model = modelOf(id);
    const Scene* scene = model ? sceneOf(*model) : nullptr;
    return scene && sceneGridData(engine_, *scene);
}

bool EngineTargetWorld::isOnPathGrid(uint32_t id, Vector3& position)
{
    const Model* model = modelOf(id);
    const Scene* scene = model ? sceneOf(*model) : nullptr;
    const KzGridData* grid = scene ? sceneGridData(engine_, *scene) : nullptr;
    // False can also mean that the model, its scene or the grid is missing; gridReady() tells that
    // apart from a position off the grid.
    return grid && isOnWalkableBlock(*grid, position);
}

} // namespace qm
