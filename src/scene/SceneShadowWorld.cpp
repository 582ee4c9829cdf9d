// What the shadow registry learns of the scene's models: their registrations at push and pop,
// and each sub-step their lights and distances from the active camera.
#include "scene/Scene.h"

#include "model/Model.h"
#include "objects/ObjectHandle.h"
#include "scene/parts/SceneCameraPart.h"
#include "scene/shadow/ShadowWorld.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

constexpr int32_t kGameCameraMode = 1;

// Answers the shadow registry's questions during one update. It borrows the camera, which may be
// null, and lives on the stack of updateShadows, so the registry must not keep it.
class SceneShadowWorld final : public ShadowWorld {
public:
    SceneShadowWorld(const SceneCameraPart* camera, int32_t cameraMode, bool commands)
        : camera_(camera), cameraMode_(cameraMode), commands_(commands)
    {
    }

    // A caster must be both visible and in view. The main character is also left out in camera
    // mode 1 unless commands are playing: mode 1 without commands gives false, mode 0 gives true.
    bool casterTakesPart(uint32_t caster) override
    {
        const Model* model = modelOf(caster);
        if (!model)
            return false;
        const uint32_t f = model->flags();
        if (!(f & Model::kVisible) || !(f & Model::kInView))
            return false;
        return !(f & Model::kMainCharacter) || cameraMode_ != kGameCameraMode || commands_;
    }

    // Adds nothing to the list when the handle no longer names a model.
    void casterLights(uint32_t caster, std::vector<uint32_t>& out) override
    {
        if (Model* model = modelOf(caster))
            model->collectElementLights(out);
    }

    // On false the distance is left unwritten, so the caller must check the result. An offset of
    // (2, 3, 6) from the camera gives 7.
    bool casterDistance(uint32_t caster, float& distance) override
    {
        Model* model = modelOf(caster);
        if (!model || !camera_)
            return false;
        Pose pose;
        if (!model->worldMatrix(pose))
            return false;
        const Vector3 d = pose.translation - camera_->cameraPose().translation;
        distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        return true;
    }

private:
    static Model* modelOf(uint32_t handle)
    {
        GameObject* object = resolveObjectHandle(handle);
        return object && object->kind() == GO_MODEL ? static_cast<Model*>(object) : nullptr;
    }

    const SceneCameraPart* camera_;
    int32_t cameraMode_;
    bool commands_;
};

} // namespace

// Camera mode and commands are read once, so all casters in this update are judged by the same
// state.
void Scene::updateShadows(double delta)
{
    const bool commands = context_ && context_->cameraCommandsPlaying && context_->cameraCommandsPlaying();
    const int32_t mode = context_ && context_->cameraMode ? context_->cameraMode() : 0;
    SceneShadowWorld world(activeCamera(), mode, commands);
    shadows_.update(delta, world);
}

// Registering again adds no duplicate, and the two roles are checked separately: a known caster
// can still be added as a receiver. Passing false does not remove a role.
void Scene::registerShadowModel(uint32_t model, bool caster, bool receiver)
{
    if (caster && !shadows_.findCaster(model))
        shadows_.addCaster(model);
    const std::vector<uint32_t>& receivers = shadows_.receivers();
    if (receiver && std::find(receivers.begin(), receivers.end(), model) == receivers.end())
        shadows_.addReceiver(model);
}

// Both roles are removed whichever were registered, so the caller need not remember them.
void Scene::unregisterShadowModel(uint32_t model)
{
    shadows_.removeCaster(model);
    shadows_.removeReceiver(model);
}

} // namespace qm
