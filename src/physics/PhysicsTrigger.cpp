/*
 * Ties a game trigger to an actor in a physics scene. Both are held as object handles and resolved
 * on each use, so every caller has to cope with null. create builds a box from the game trigger's
 * volume and asks the SDK scene for the actor; releaseTrigger gives it back, and both refuse while
 * the scene is simulating. Saved state holds the two handles only: readState leaves the actor null
 * and relinkActor attaches the restored one. The pushed flag is separate from the actor, though
 * releaseTrigger also pops.
 */
#include "physics/PhysicsTrigger.h"

#include "core/log/Log.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "objects/ObjectHandle.h"
#include "physics/PhysicsGroups.h"
#include "physics/PhysicsPose.h"
#include "physics/PhysicsScene.h"
#include "platform/physics/Actor.h"
#include "platform/physics/Scene.h"
#include "platform/physics/Shape.h"

#include <cmath>

namespace qm {

namespace {

// Rejects NaN, infinity and negative sizes; zero passes.
bool validDimension(float value)
{
    return std::isfinite(value) && value >= 0.0f;
}

} // namespace

PhysicsTrigger::PhysicsTrigger(std::string_view name) : GameObject(name) {}

// Records the links only; the actor is made by create().
PhysicsTrigger::PhysicsTrigger(std::string_view name, GameObject& trigger, PhysicsScene& scene)
    : GameObject(name), trigger_(makeObjectHandle(&trigger)), scene_(makeObjectHandle(&scene))
{
}

PhysicsTrigger::~PhysicsTrigger()
{
    releaseTrigger();
}

GameObject* PhysicsTrigger::triggerObject()
{
    // A handle with a zero id part means no link, so it is not resolved at all.
    return objectHandleId(trigger_) ? resolveObjectHandle(trigger_) : nullptr;
}

PhysicsTriggerEvents* PhysicsTrigger::triggerEvents()
{
    // Casts across from GameObject to an interface the trigger may implement beside it. The result
    // is null when the object is gone or does not implement it.
    return dynamic_cast<PhysicsTriggerEvents*>(triggerObject());
}

PhysicsScene* PhysicsTrigger::physicsScene() const
{
    GameObject* object = objectHandleId(scene_) ? resolveObjectHandle(scene_) : nullptr;
    // The kind is checked first because static_cast would accept any object the handle resolves
    // to.
    return object && object->kind() == GO_PHYSICS_SCENE ? static_cast<PhysicsScene*>(object) : nullptr;
}

// Messages show the game trigger's name, not this object's own name(), which is what
// PhysicsScene::findPhysicsTrigger compares.
const char* PhysicsTrigger::displayName() const
{
    const GameObject* trigger = objectHandleId(trigger_) ? resolveObjectHandle(trigger_) : nullptr;
    return trigger ? trigger->name() : "Broken physic trigger";
}

// The parent reported is the game trigger, not the physics scene; 0 when it does not resolve.
int32_t PhysicsTrigger::parentSceneId() const
{
    const GameObject* trigger = objectHandleId(trigger_) ? resolveObjectHandle(trigger_) : nullptr;
    return trigger ? trigger->id() : 0;
}

bool PhysicsTrigger::push()
{
    if (pushed_)
        return Log::error("Can't push physics trigger [%s]: Already registered", displayName());
    pushed_ = 1;
    return true;
}

bool PhysicsTrigger::pop()
{
    if (!pushed_)
        return Log::error("Can't pop physics trigger [%s]: Push first", displayName());
    pushed_ = 0;
    return true;
}

// Can be called repeatedly: with no push and no actor left it changes nothing. The destructor,
// release() and create() all rely on that.
bool PhysicsTrigger::releaseTrigger()
{
    // pop() logs an error for a trigger that is not pushed, hence the test.
    if (pushed_)
        pop();
    PhysicsScene* scene = physicsScene();
    if (scene && scene->isSimulating())
        return Log::error("PANIC: Try to release physics trigger(deactivate) from onEnter|Leave event handler. use "
                          "delayed releasing instead");
    if (actor_) {
        // An actor whose scene is gone went with the SDK.
        if (scene && scene->nxScene())
            scene->nxScene()->releaseActor(*actor_);
        actor_ = nullptr;
    }
    return true;
}

// An existing actor is released before the new description is checked, so a failure after that
// point leaves the trigger without an actor.
bool PhysicsTrigger::create()
{
    PhysicsScene* scene = physicsScene();
    if (scene && scene->isSimulating())
        return Log::error("PANIC: Try to create physics trigger(activate) from onEnter|Leave trigger event handler. "
                          "use delayed creation instead");
    if (actor_)
        releaseTrigger();
    // The box comes from the game trigger's PhysicsTriggerVolume side; an object without it cannot
    // have an actor.
    auto* volume = dynamic_cast<PhysicsTriggerVolume*>(triggerObject());
    if (!volume)
        return Log::error(" Can't find trigger source to initialize");
    phys::ActorDesc desc;
    desc.globalPose = toPhys(volume->triggerWorldMatrix());
    desc.group = kPhysicsGroupTrigger;
    // Actor and shape both carry this object's id, the same id relinkActor compares its word with.
    desc.userData = uint32_t(id());
    desc.name = displayName();
    phys::ShapeDesc shape;
    shape.type = phys::ShapeType::Box;
    shape.flags = kShapeFlags;
    shape.group = kPhysicsGroupTrigger;
    shape.dimensions = toPhys(volume->triggerSize());
    shape.userData = desc.userData;
    shape.name = desc.name;
    desc.shapes.push_back(shape);
    // Sizes are tested apart from the descriptor's own check so that the message can show the
    // numbers.
    const phys::Vec3 size = shape.dimensions;
    if (!validDimension(size.x) || !validDimension(size.y) || !validDimension(size.z))
        return Log::error("Invalid shape size for trigger %s (%4.2f,%4.2f,%4.2f)", displayName(), double(size.x),
                          double(size.y), double(size.z));
    if (!desc.isValid())
        return Log::error("Invalid [%s] trigger actor descriptor", displayName());
    // No message here: a missing scene or SDK scene just gives false.
    if (!scene || !scene->nxScene())
        return false;
    actor_ = scene->nxScene()->createActor(desc);
    if (!actor_)
        return Log::error(" Can't create physics trigger %s", displayName());
    return true;
}

bool PhysicsTrigger::relinkActor(phys::Actor& actor, uint32_t word)
{
    // Both sides are masked to the id bits, so the other bits of the word do not affect the match.
    if (int32_t(word & kObjectHandleIdMask) != (id() & int32_t(kObjectHandleIdMask)))
        return Log::error(" Can't re-link physics trigger actor [%s] with link [%08X]. Invalid pointers",
                          displayName(), word);
    actor_ = &actor;
    if (actor.shapeCount() >= 2)
        return Log::error("Physics actor [%s] is not trigger: too many shapes", actor.name().c_str());
    // An actor without shapes is accepted as it is; there are no flags to check.
    if (actor.shapeCount() == 0)
        return true;
    phys::Shape& shape = actor.shape(0);
    // Both flags are needed, or one kind of event would go unreported. A shape with only the enter
    // flag comes in here and leaves with both set.
    if (!(shape.flags() & phys::ShapeTriggerOnEnter) || !(shape.flags() & phys::ShapeTriggerOnLeave)) {
        Log::error("Physics trigger [%s] shapes flags is invalid. Restore valid flags", actor.name().c_str());
        shape.setFlag(phys::ShapeTriggerOnEnter, true);
        shape.setFlag(phys::ShapeTriggerOnLeave, true);
    }
    return true;
}

// Writes the trigger handle, then the scene handle; readState depends on that order. The pushed
// flag and the actor are not part of it.
int32_t PhysicsTrigger::writeState(DataStream& stream)
{
    StreamWriter out(stream);
    out.u32(trigger_).u32(scene_);
    return out.result();
}

int32_t PhysicsTrigger::readState(DataStream& stream)
{
    StreamReader in(stream);
    const uint32_t trigger = in.u32();
    const uint32_t scene = in.u32();
    // Both values are read into locals first, so a short stream returns -1 with the old links
    // untouched.
    if (in.failed())
        return -1;
    trigger_ = trigger;
    scene_ = scene;
    // No actor belongs to the loaded links until relinkActor or create() supplies one.
    actor_ = nullptr;
    // Bytes consumed: two 32-bit handles, 4 + 4.
    return 8;
}

} // namespace qm
