// A model and its physics model: attaching one, placing it with the model, taking the
// model's pose back from it and letting its parts follow the bones.
#include "core/log/Log.h"
#include "core/time/FrameTimeStep.h"
#include "model/Model.h"
#include "model/ModelHost.h"
#include "objects/ObjectHandle.h"
#include "physics/PhysicsModel.h"
#include "physics/PhysicsScene.h"

namespace qm {

namespace {

constexpr float kBoneTolerance = 0.0001f;

} // namespace

PhysicsModel* Model::physicsModel() const
{
    // Only a handle is kept, so the object is looked up on each call; the kind check guards the
    // static_cast.
    GameObject* object = physicsModel_ ? resolveObjectHandle(physicsModel_) : nullptr;
    return object && object->kind() == GO_PHYSICS_MODEL ? static_cast<PhysicsModel*>(object) : nullptr;
}

bool Model::attachPhysics(const char* name)
{
    if (physicsModel())
        return Log::error("Can't attach physics model to object [%s]: release previous model first", name_.c_str());
    PhysicsScene* scene = host_.physicsScene(*this);
    if (!scene) {
        Log::error("Cant attach physics: Physics Scene not defined in object [%s]", name_.c_str());
        // A missing scene is logged but does not count as a failed attach.
        return true;
    }
    PhysicsModel* model = scene->createPhysicsModelFor(name ? name : resource_.name(), *this, scale_);
    physicsModel_ = model ? makeObjectHandle(model) : 0;
    return true;
}

void Model::detachPhysics()
{
    if (PhysicsModel* model = physicsModel()) {
        PhysicsScene* scene = model->physicsScene();
        if (!scene) {
            Log::error("Cant remove physics: Physics Scene not defined in object [%s]", name_.c_str());
        } else {
            // A physics model that is still pushed is popped before the scene deletes it.
            if (model->isPushed())
                model->pop();
            scene->deletePhysicsModel(model);
        }
    }
    // Reached on every path, so no old handle, pose or driven flag stays behind; kPhysicsLights
    // and kKeepActive keep their values.
    flags_ &= ~(kPhysicsPose | kPhysicsDriven);
    physicsModel_ = 0;
}

// Only the bits in mask change: mask DRIVEN | POSE with bits POSE clears kPhysicsDriven, sets
// kPhysicsPose and leaves the other two flags alone.
void Model::setPhysicsBits(uint32_t mask, uint32_t bits)
{
    static constexpr struct {
        uint32_t bit;
        uint32_t flag;
    } kBits[] = {
        {PhysicsOwner::DRIVEN, kPhysicsDriven},
        {PhysicsOwner::POSE, kPhysicsPose},
        {PhysicsOwner::LIGHTS, kPhysicsLights},
        {PhysicsOwner::KEEP_ACTIVE, kKeepActive},
    };
    for (const auto& b : kBits) {
        if (mask & b.bit)
            flags_ = (bits & b.bit) ? flags_ | b.flag : flags_ & ~b.flag;
    }
}

bool Model::physicsPoseChanged(int32_t bone)
{
    // A negative index asks about the model itself: kMoved, which subStepUpdate clears at the
    // start of each step.
    if (bone < 0)
        return (flags_ & kMoved) != 0;
    if (size_t(bone) >= skeleton_.bones().size())
        return false;
    const AnimationBone& b = skeleton_.bones()[size_t(bone)];
    return !posesNearlyEqual(b.matrix, b.previous, kBoneTolerance);
}

// False means there is no physics model and nothing was placed, so the caller still has to place
// the model.
bool Model::placePhysics(const Pose& pose)
{
    PhysicsModel* physics = physicsModel();
    if (!physics)
        return false;
    const FrameTimeStep still{};
    physics->ownerPlaced();
    // A physics-driven model follows its master body: only the body is placed.
    if (!(flags_ & kHasController) && physics->has(PhysicsModel::HAS_MASTER)) {
        // pose_ is left alone here; physicsStep later copies the body's pose to the model.
        physics->setWorldPose(pose, still);
        return true;
    }
    setWorldPose(pose);
    physics->setWorldPose(pose, still);
    return true;
}

void Model::physicsStep()
{
    PhysicsModel* physics = physicsModel();
    if (!physics || !physics->has(PhysicsModel::HAS_MASTER))
        return;
    // With a master body the physics leads: its pose replaces the model's before animation and
    // root motion run in subStepUpdate.
    if (Pose pose; physics->getMasterPose(pose))
        setWorldPose(pose);
}

void Model::physicsLateStep(const FrameTimeStep& step)
{
    PhysicsModel* physics = physicsModel();
    if (!physics || !physics->has(PhysicsModel::HAS_CONTROLLER))
        return;
    if (flags_ & kPhysicsPose) {
        // The controller works on a copy, and the model moves only if the call reports a pose.
        Pose pose = pose_;
        if (physics->poseOwnerFromController(pose, step))
            setWorldPose(pose);
    }
    physics->updateController(step);
}

void Model::followPhysicsBones()
{
    if (PhysicsModel* physics = physicsModel())
        physics->followBones((flags_ & kPoseChanged) != 0);
}

void Model::showPhysics(bool visible)
{
    if (PhysicsModel* physics = physicsModel())
        physics->Visible(visible);
}

} // namespace qm
