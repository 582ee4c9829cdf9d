// The engine object's game-facing hooks of the frame: script events, physics.
#include "engine/EngineCore.h"

#include "physics/PhysicsScene.h"
#include "scene/Scene.h"
#include "script/ScriptHost.h"

namespace qm {

void EngineCore::dispatchScriptEvents()
{
    scriptHost->dispatchAtSafePoint();
}

void EngineCore::stepScenePhysics(const FrameTimeStep& step)
{
    Scene* scene = currentScene();
    if (PhysicsScene* physicsScene = scene ? scene->physicsScene() : nullptr)
        physicsScene->simulate(step);
}

} // namespace qm
