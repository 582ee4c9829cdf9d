// The physics triggers a physics scene creates and deletes.
#include "core/log/Log.h"
#include "objects/ObjectHandle.h"
#include "objects/ObjectRelease.h"
#include "physics/PhysicsScene.h"
#include "physics/PhysicsTrigger.h"

#include <algorithm>
#include <cstring>

namespace qm {

// Linear, case-sensitive search. Ids that no longer resolve, or resolve to another kind of object,
// are skipped; name must not be null because it goes straight to strcmp.
PhysicsTrigger* PhysicsScene::findPhysicsTrigger(const char* name) const
{
    for (uint32_t id : triggers_) {
        GameObject* object = resolveObjectHandle(id);
        if (object && object->kind() == GO_PHYSICS_TRIGGER && std::strcmp(object->name(), name) == 0)
            return static_cast<PhysicsTrigger*>(object);
    }
    return nullptr;
}

// Returns null for a null name or one already used in this scene. The new trigger has no actor
// yet: that takes a separate call to its create().
PhysicsTrigger* PhysicsScene::createPhysicsTrigger(const char* name, GameObject& trigger)
{
    if (!name)
        return nullptr;
    if (findPhysicsTrigger(name)) {
        Log::error("Physics trigger with name [%s] already exist", name);
        return nullptr;
    }
    auto* physicsTrigger = new PhysicsTrigger(name, trigger, *this);
    // The scene keeps the id, not the pointer, so each use resolves it afresh.
    triggers_.push_back(uint32_t(physicsTrigger->id()));
    // A trigger added to a scene that is already pushed has to be pushed too, to match it.
    if (isPushed())
        physicsTrigger->push();
    return physicsTrigger;
}

bool PhysicsScene::deletePhysicsTrigger(PhysicsTrigger* trigger)
{
    // A null trigger matches no entry, so it ends in the error below with an empty name.
    const auto found = std::find_if(triggers_.begin(), triggers_.end(),
                                    [&](uint32_t id) { return trigger && resolveObjectHandle(id) == trigger; });
    if (found == triggers_.end())
        return Log::error("Can't find physics trigger object [%s] in physics scene [%s]",
                          trigger ? trigger->displayName() : "", displayName());
    *found = triggers_.back();
    // The last id has taken the freed place, so order is not kept: deleting 4 from 4, 7, 9 leaves
    // 9, 7.
    triggers_.pop_back();
    trigger->releaseTrigger();
    ObjectRelease::release(trigger);
    return true;
}

} // namespace qm
