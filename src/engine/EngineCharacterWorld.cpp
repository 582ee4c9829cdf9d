/*
 * Gives characters what they need from the engine: settings, animation rules, path grids, trails
 * and the first-person eye. Grids and trails go to the scene that the object belongs to, while the
 * first-person test looks at the engine's current scene, and the two may differ. Missing parts
 * lead to a fallback, null, zero or false, or the call does nothing.
 */
#include "engine/EngineCharacterWorld.h"

#include "animation/AnimationManagers.h"
#include "camera/CameraEye.h"
#include "core/config/IniFile.h"
#include "core/util/CameraModeTable.h"
#include "engine/DebugSwitches.h"
#include "engine/EngineCore.h"
#include "input/InputManager.h"
#include "model/Model.h"
#include "model/ModelHost.h"
#include "objects/ObjectHandle.h"
#include "pathfind/Grid.h"
#include "pathfind/SceneTrail.h"
#include "scene/Scene.h"

namespace qm {

namespace {

// Follows the object's parent scene id; null if it resolves to nothing or to an object that is no
// scene.
Scene* sceneOf(const GameObject& object)
{
    return dynamic_cast<Scene*>(resolveObjectHandle(uint32_t(object.parentSceneId())));
}

} // namespace

float EngineCharacterWorld::setting(const char* section, const char* key, float fallback)
{
    return engine_.config ? engine_.config->category(section).variable(key).getFloat(fallback) : fallback;
}

bool EngineCharacterWorld::animatorLog() const
{
    return (engine_.debugFlags & DEBUG_CHARACTER_ANIMATOR_LOG) != 0;
}

AnimCtrlRulesManager* EngineCharacterWorld::animationRules()
{
    return engine_.animation ? &engine_.animation->rules() : nullptr;
}

uint32_t EngineCharacterWorld::createGrid(Model& model)
{
    Scene* scene = sceneOf(model);
    GameObject* grid = scene ? scene->createGrid(model.displayName()) : nullptr;
    // The id is what deleteGrid takes back later; 0 stands for no grid.
    return grid ? uint32_t(grid->id()) : 0;
}

// A route nobody pushed is dropped first, so the scene does not pop what was never pushed.
void EngineCharacterWorld::deleteGrid(uint32_t id)
{
    GameObject* grid = resolveObjectHandle(id);
    Scene* scene = grid ? sceneOf(*grid) : nullptr;
    if (!scene)
        return;
    if (auto* g = dynamic_cast<Grid*>(grid); g && !(g->flags() & Grid::kPushed))
        g->release();
    scene->deleteGrid(grid);
}

void EngineCharacterWorld::addTrailPoint(const Model& model, const Vector3& position, double time)
{
    Scene* scene = sceneOf(model);
    if (auto* trail = scene ? dynamic_cast<SceneTrail*>(scene->trail()) : nullptr)
        trail->addPoint(position, time);
}

bool EngineCharacterWorld::firstPerson(const Model& model)
{
    const Scene* scene = engine_.currentScene();
    // Only the current scene's main character can be in first person, and only with an active
    // camera. The handle is resolved first, as the comparison is by object address.
    if (!scene || !scene->activeCamera() || resolveObjectHandle(scene->mainCharacter()) != &model)
        return false;
    // Can be null for a mode without a row, hence the test before its fields are read.
    const CameraModeRow* row = cameraModeRow(model.host().cameraMode());
    return row && row->poseSource == POSE_EYE && row->inputKind == 0;
}

bool EngineCharacterWorld::eyePose(double time, Pose& out)
{
    if (!engine_.input)
        return false;
    engine_.input->cameraEye().computePose(time, out, nullptr);
    return true;
}

void EngineCharacterWorld::resetEye(const Pose& heading, double time, float eyeHeight)
{
    if (engine_.input)
        engine_.input->cameraEye().reset(time, heading, eyeHeight);
}

} // namespace qm
