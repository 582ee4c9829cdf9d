/*
 * Answers a character controller running into a shape. onShapeHit runs react under guardedRun;
 * react finds the controller's model through the handle in its actor's user word, then either
 * gives the touched actor an impulse or moves the model itself. Nothing is kept between hits.
 */
#include "physics/PhysicsReportsController.h"

#include "core/crash/GuardedCall.h"
#include "core/log/Log.h"
#include "objects/ObjectHandle.h"
#include "physics/PhysicsModel.h"
#include "physics/PhysicsPose.h"
#include "platform/physics/Actor.h"
#include "platform/physics/Controller.h"
#include "platform/physics/Shape.h"

#include <algorithm>

namespace qm {

namespace {

// Compared with the square of dir.y, so a direction counts as horizontal while its y stays within
// about 0.001 of zero.
constexpr float kHorizontalEpsilon = 0.000001f;
constexpr float kPushScale = 5.0f;
constexpr float kMaxPush = 5.0f;
constexpr float kMaxPushLength = 0.1f;

// The controller's model, from its actor's user word; null when the word names none.
PhysicsModel* controllerModel(const phys::ControllerShapeHit& hit, uint32_t& word)
{
    word = hit.controller ? hit.controller->actor().userData() : 0;
    GameObject* object = word ? resolveObjectHandle(word) : nullptr;
    return object && object->kind() == GO_PHYSICS_MODEL ? static_cast<PhysicsModel*>(object) : nullptr;
}

void react(const phys::ControllerShapeHit& hit)
{
    uint32_t word = 0;
    PhysicsModel* model = controllerModel(hit, word);
    if (model && model->noHitReaction())
        return;
    phys::Actor* actor = hit.shape ? &hit.shape->actor() : nullptr;
    const bool dynamic = actor && actor->isDynamic();
    const bool kinematic = dynamic && actor->readBodyFlag(phys::BodyKinematic);
    if (dynamic && !kinematic && hit.dir.y * hit.dir.y < kHorizontalEpsilon) {
        // Mass 10 and length 0.05 give 0.05 * 10 * 5 = 2.5; mass 100 and length 0.3 give 0.1 * 100
        // * 5 = 50, which is cut to 5.
        const float strength = std::min(std::min(hit.length, kMaxPushLength) * actor->mass() * kPushScale, kMaxPush);
        actor->addForceAtLocalPos(hit.dir * strength, {0, 0, 0}, phys::ForceMode::Impulse, true);
    } else if (kinematic) {
        Vector3 normal = fromPhys(hit.worldNormal);
        // A downward normal loses its y part, so a kinematic body overhead does not press the
        // model down.
        normal.y = std::max(normal.y, 0.0f);
        if (model)
            model->move(normal * hit.length);
    } else if (hit.dir.y > 0.0f) {
        if (model)
            model->move(Vector3{0, hit.worldNormal.y, 0} * hit.length);
        else if (word == 0)
            Log::error("PTR ON INVALID PHYSICS CONTROLLER PTR");
    }
}

} // namespace

std::int32_t PhysicsReportsController::onShapeHit(const phys::ControllerShapeHit& hit)
{
    guardedRun("Exception at physics onSHapeHit", [&] { react(hit); });
    return 0;
}

} // namespace qm
