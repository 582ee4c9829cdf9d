// A loaded physics model takes back the SDK objects the snapshot restore made for it.
#include "core/log/Log.h"
#include "core/time/FrameTimeStep.h"
#include "objects/ObjectHandle.h"
#include "physics/PhysicsModel.h"
#include "physics/PhysicsPose.h"
#include "physics/PhysicsScene.h"
#include "platform/physics/Actor.h"
#include "platform/physics/Scene.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qm {

namespace {

size_t wordIndex(uint32_t word)
{
    return size_t(word >> 24);
}

} // namespace

bool PhysicsModel::relinkActor(phys::Actor& actor, uint32_t word, const FrameTimeStep& step)
{
    if (int32_t(word & kObjectHandleIdMask) != (id() & int32_t(kObjectHandleIdMask)))
        return Log::error(" Can't re-link physics model actor [%s] with link %08X. Invalid pointers", displayName(),
                          word);
    const size_t index = wordIndex(word);
    if (index >= elements_.size())
        return Log::error(" Can't relink element %i for actor [%s] with link %08X. Element out of bounds",
                          int32_t(index), displayName(), word);
    // A saved element list that does not match its data would index rigits that are not there.
    if (!headerInMemory() || elements_.size() != data()->rigits.size())
        return Log::error(" Can't relink physics model [%s]: %u elements for %u rigits", displayName(),
                          uint32_t(elements_.size()), headerInMemory() ? uint32_t(data()->rigits.size()) : 0u);
    if (has(HAS_CONTROLLER))
        return relinkController(actor, step);
    PhysicsElement& element = elements_[index];
    if (element.has(PhysicsElement::CONTROLLER))
        return Log::error(" Cannot relink physics controller: Requested actor");
    if (element.actor)
        return Log::error(" Cannot relink physics actor: Actor already has a link");
    element.actor = &actor;
    return true;
}

// Controllers are not in the image: their actor gives the place and the velocity, a new
// controller stands there. The position smoother read with the model goes on as saved, so the
// owner stays where it was drawn; only a model saved without one starts it at the controller.
bool PhysicsModel::relinkController(phys::Actor& actor, const FrameTimeStep& step)
{
    const Pose pose = fromPhys(actor.globalPose());
    const phys::Vec3 linear = actor.linearVelocity();
    const phys::Vec3 angular = actor.angularVelocity();
    const bool savedSmoother = std::exchange(smootherRead_, false);
    VectorSmoother saved = smoother_;
    const bool onGround = masterIndex_ >= 0 && elements_[size_t(masterIndex_)].has(PhysicsElement::ON_GROUND);
    phys::Scene& scene = actor.scene();
    const std::vector<phys::Actor*> actors = scene.actors();
    const size_t place = size_t(std::find(actors.begin(), actors.end(), &actor) - actors.begin());
    scene.releaseActor(actor);
    flags_ &= ~INITIALISED;
    for (PhysicsElement& element : elements_) {
        element.flags &= ~PhysicsElement::CREATED;
        element.actor = nullptr;
        element.controller = nullptr;
    }
    for (phys::Joint*& joint : joints_)
        joint = nullptr;
    const bool initialised = initialise(scale_);
    if (savedSmoother)
        smoother_ = saved;
    saved.release();
    if (!initialised)
        return Log::error("Can't initialize physics controller [%s]", displayName());
    if (masterIndex_ < 0)
        return false;
    Pose at;
    at.translation = pose.translation;
    setElementPose(size_t(masterIndex_), at);
    if (!savedSmoother)
        smoother_.reset(pose.translation, step.game.time);
    // The new actor takes the old one's place and velocity: saved again, the scene is the same.
    if (phys::Actor* moved = controllerActor(size_t(masterIndex_))) {
        moved->setLinearVelocity(linear);
        moved->setAngularVelocity(angular);
        scene.placeActor(*moved, place);
    }
    // It stands where it stood when saved, until its next step says otherwise.
    if (onGround)
        elements_[size_t(masterIndex_)].flags |= PhysicsElement::ON_GROUND;
    return true;
}

bool PhysicsModel::relinkJoint(phys::Joint& joint, uint32_t word)
{
    if (int32_t(word & kObjectHandleIdMask) != (id() & int32_t(kObjectHandleIdMask)))
        return Log::error(" Can't re-link physics model joint [%s] with link %08X. Invalid pointers", displayName(),
                          word);
    const size_t index = wordIndex(word);
    if (index >= joints_.size())
        return Log::error(" Can't relink element %i for joint [%s] with link %08X. Element out of bounds",
                          int32_t(index), displayName(), word);
    if (joints_[index])
        return Log::error(" Cannot relink physics joint: joint already has a link");
    joints_[index] = &joint;
    return true;
}

} // namespace qm
