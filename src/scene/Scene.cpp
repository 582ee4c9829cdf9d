#include "scene/Scene.h"

#include "core/time/FrameTimeStep.h"
#include "objects/ObjectHandle.h"
#include "physics/PhysicsScene.h"

namespace qm {

void Scene::updateTimers(const FrameTimeStep& step)
{
    timers_.update(step.game.step, step.real.step);
}

PhysicsScene* Scene::physicsScene() const
{
    GameObject* object = resolveObjectHandle(physicsSceneHandle_);
    return object && object->kind() == GO_PHYSICS_SCENE ? static_cast<PhysicsScene*>(object) : nullptr;
}

} // namespace qm
