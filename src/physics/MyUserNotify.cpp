/*
 * Links what a snapshot restore creates to the game objects it belongs to. Each creation callback
 * reads the user data word of the SDK object, resolves it as an object handle and hands the SDK
 * object over if the game object is of a fitting kind. Where the word is zero or no fitting object
 * is found, the callback logs an error and leaves the SDK object unlinked.
 */
#include "physics/MyUserNotify.h"

#include "core/log/Log.h"
#include "core/time/FrameTimeStep.h"
#include "objects/ObjectHandle.h"
#include "physics/PhysicsModel.h"
#include "physics/PhysicsScene.h"
#include "physics/PhysicsTrigger.h"
#include "platform/physics/Actor.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Scene.h"

namespace qm {

namespace {

// The object a saved word names, when it is of the kind the word must name.
GameObject* objectOfKind(uint32_t word, GameObjectKind kind)
{
    // The kind test is what makes the callers' static_cast valid; an object of another kind is
    // treated like none.
    GameObject* object = resolveObjectHandle(word);
    return object && object->kind() == kind ? object : nullptr;
}

} // namespace

void MyUserNotify::sceneCreated(phys::Scene& scene)
{
    auto* owner = static_cast<PhysicsScene*>(objectOfKind(scene.userData(), GO_PHYSICS_SCENE));
    if (scene.userData() == 0 || !owner || !owner->attachRestoredScene(&scene))
        Log::error("Fail to restore Physics scene");
}

void MyUserNotify::actorRefused(const char* name)
{
    Log::error("Physics actor [%s] not restored: invalid descriptor", name);
}

void MyUserNotify::jointCreated(phys::Joint& joint)
{
    auto* model = static_cast<PhysicsModel*>(objectOfKind(joint.userData(), GO_PHYSICS_MODEL));
    if (joint.userData() == 0 || !model) {
        Log::error("Fail to restore Physics joint");
        return;
    }
    // The whole word goes along, not just the object: PhysicsModel::userWord keeps the joint's
    // index in its top byte.
    model->relinkJoint(joint, joint.userData());
}

void MyUserNotify::actorCreated(phys::Actor& actor)
{
    const uint32_t word = actor.userData();
    if (word == 0) {
        Log::error("Can't restore physics object actor: ptr is NULL");
        return;
    }
    GameObject* object = resolveObjectHandle(word);
    if (!object) {
        Log::error("Expected game object for physics restore [%i]", objectHandleId(word));
        return;
    }
    FrameTimeStep step;
    step.capture(clocks_);
    if (object->kind() == GO_PHYSICS_MODEL)
        static_cast<PhysicsModel*>(object)->relinkActor(actor, word, step);
    else if (object->kind() == GO_PHYSICS_TRIGGER)
        static_cast<PhysicsTrigger*>(object)->relinkActor(actor, word);
    else
        Log::error("Expected physics model when physics restored");
}

} // namespace qm
