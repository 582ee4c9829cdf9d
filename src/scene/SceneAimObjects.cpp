// The scene's aim objects follow the cursor's ray and turn towards targets.
#include "scene/Scene.h"

#include "objects/ObjectHandle.h"
#include "physics/PhysicsScene.h"
#include "scene/SceneAim.h"
#include "scene/waypoint/KzPose.h"

namespace qm {

namespace {

// Collision groups 0 and 7.
constexpr uint32_t kAimGroups = 129;

// The main character's world pose; null without one.
const Pose* characterPose(uint32_t handle, Pose& out)
{
    GameObject* character = handle ? resolveObjectHandle(handle) : nullptr;
    return character && character->worldMatrix(out) ? &out : nullptr;
}

} // namespace

bool Scene::catchAim(const Vector3& origin, const Vector3& direction)
{
    PhysicsScene* physics = physicsScene();
    if (!physics || !aimPoint_)
        return false;
    auto raycast = [&](float range, float& distance) {
        Vector3 normal;
        distance = physics->raycastClosest(origin, direction, normal, range, kAimGroups);
        return true;
    };
    Pose character;
    return SceneAim::catchAim(aimPoint_->pose, origin, direction, raycast, characterPose(mainCharacter_, character));
}

bool Scene::alignAim(const Vector3& target)
{
    if (!aimPoint_ || !aimDirection_)
        return false;
    Pose character;
    return SceneAim::alignAim(aimDirection_->pose, aimPoint_->pose, characterPose(mainCharacter_, character), target);
}

} // namespace qm
