/*
 * Answers a trail's questions about the main character, the walk grid, the dialog and collisions.
 * The character is looked up through the engine's current scene on each call, while the grid and
 * dialog come from scene_, so the two sources differ when scene_ isn't current.
 */
#include "engine/EngineTrailHost.h"

#include "core/volume/Intersection.h"
#include "core/volume/IntersectionOBBox.h"
#include "engine/EngineCore.h"
#include "engine/EngineSceneGrid.h"
#include "model/Model.h"
#include "objects/ObjectHandle.h"
#include "pathgrid/GridBlock.h"
#include "scene/Scene.h"

namespace qm {

namespace {

Model* mainModel(const EngineCore& engine)
{
    const Scene* scene = engine.currentScene();
    return scene ? dynamic_cast<Model*>(resolveObjectHandle(scene->mainCharacter())) : nullptr;
}

} // namespace

bool EngineTrailHost::mainCharacterPosition(Vector3& out)
{
    const Model* model = mainModel(engine_);
    // A hidden character counts as absent, and out is left untouched.
    if (!model || !model->isVisible())
        return false;
    out = model->pose().translation;
    return true;
}

bool EngineTrailHost::mainDialogPlaying()
{
    return scene_.isMainDialogPlaying();
}

bool EngineTrailHost::isOnPathGrid(Vector3& position)
{
    const KzGridData* grid = sceneGridData(engine_, scene_);
    return grid && isOnWalkableBlock(*grid, position);
}

// The main character's element volumes stand for its body.
bool EngineTrailHost::meetsMainCharacter(const IntersectionOBBox& box)
{
    Model* model = mainModel(engine_);
    if (!model)
        return false;
    // The first hit ends the search, and elements without bounds are skipped. Unlike
    // mainCharacterPosition(), this doesn't ask whether the model is visible.
    for (int32_t i = 0; i < int32_t(model->elements().size()); ++i)
        if (const Intersection* volume = model->pvsElementBounds(i); volume && box.intersects(*volume))
            return true;
    return false;
}

bool EngineTrailHost::intersectScene(const IntersectionOBBox& box)
{
    return engine_.intersectScene(box);
}

} // namespace qm
