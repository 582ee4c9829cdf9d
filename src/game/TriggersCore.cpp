/*
 * Keeps a scene's list of triggers: adds them from waypoints under unique names, finds them by
 * name, and pushes, pops and removes them. Triggers leave the list first and are freed later
 * through ScriptReleaseQueue, so release() must run before the destructor, which only logs what is
 * left.
 */
#include "game/TriggersCore.h"

#include "core/log/Log.h"
#include "game/TriggerStatic.h"
#include "objects/ObjectHandle.h"
#include "script/ScriptReleaseQueue.h"
#include "scene/Scene.h"
#include "scene/waypoint/KzPose_Instance.h"

namespace qm {

TriggersCore::~TriggersCore()
{
    if (!triggers_.empty())
        Log::error(" Triggers core for scene [%s] contain triggers. Required release call before descrutor",
                   scene_.name());
}

Trigger* TriggersCore::at(size_t index) const
{
    return static_cast<Trigger*>(triggers_.at(index));
}

int32_t TriggersCore::indexOf(const char* name) const
{
    if (!name)
        return -1;
    for (size_t i = 0; i < triggers_.size(); ++i)
        if (const Trigger* trigger = at(i); trigger && trigger->triggerName() == name)
            return int32_t(i);
    return -1;
}

GameObject* TriggersCore::find(const char* name) const
{
    const int32_t index = indexOf(name);
    return index < 0 ? nullptr : at(size_t(index));
}

// Returns the new trigger's object handle, or 0 when the name is taken.
uint32_t TriggersCore::addStatic(const KzPose_Trigger& waypoint)
{
    if (indexOf(waypoint.name.c_str()) >= 0) {
        Log::error("Can't add new trigger with name [%s]: this name already used", waypoint.name.c_str());
        return 0;
    }
    auto* trigger = new TriggerStatic(scene_, waypoint.name, Trigger::objectName(scene_, waypoint.name),
                                      waypoint.pose, waypoint.size);
    triggers_.append(*trigger);
    return makeObjectHandle(trigger);
}

bool TriggersCore::remove(GameObject& object)
{
    const int32_t index = triggers_.indexOf(&object);
    if (index < 0)
        return Log::error("Can't find trigger to delete");
    triggers_.removeAt(size_t(index));
    auto& trigger = static_cast<Trigger&>(object);
    // Disabling may queue a take-down of the box, but release() drops the box right away, so that
    // callback finds nothing left to do. The object itself goes to the queue last.
    trigger.setEnabled(false);
    trigger.release();
    ScriptReleaseQueue::releaseObject(&trigger);
    return true;
}

bool TriggersCore::pushAll()
{
    bool all = true;
    // The call stands left of the and, so a failure does not stop the walk: if the first of three
    // fails, the other two are still pushed and the answer is false.
    for (GameObject* trigger : triggers_.objects())
        all = trigger->push() && all;
    return all;
}

bool TriggersCore::popAll()
{
    bool all = true;
    for (GameObject* trigger : triggers_.objects())
        all = trigger->pop() && all;
    return all;
}

void TriggersCore::release()
{
    // Works on a copy so the list is already empty while the triggers are taken down, and lookups
    // no longer find them.
    const std::vector<GameObject*> triggers = triggers_.objects();
    triggers_.clear();
    for (GameObject* trigger : triggers) {
        trigger->pop();
        trigger->release();
        ScriptReleaseQueue::releaseObject(trigger);
    }
}

} // namespace qm
