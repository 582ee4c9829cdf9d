// The world's event slots and the Time class.
#include "game/ScriptWorld.h"

#include "core/log/Log.h"
#include "core/time/TimeManager.h"
#include "script/ScriptEvents.h"
#include "script/ScriptHost.h"
#include "script/ScriptObjectPush.h"

#include <cstring>

namespace qm {

namespace {

// Goes with the class name into the owner reference of the event slots, both when a slot is set
// and when it is fired.
constexpr const char* kGlobalName = "world";

} // namespace

bool ScriptTime::paused() const
{
    // Without a clock the game reads as not paused, and setPaused does nothing.
    return time_ && time_->game().paused != 0;
}

void ScriptTime::setPaused(bool on)
{
    if (time_)
        time_->game().paused = on ? 1 : 0;
}

bool ScriptWorld::setEvent(int32_t event, const char* handler)
{
    // The slots belong to the host, so nothing can be stored before setScriptHost has been called.
    if (!host_)
        return false;
    const ScriptObjectRef owner{kClassName, kGlobalName, this, nullptr};
    return host_->apiObjects().worldEvents.set(event, handler, owner);
}

std::string ScriptWorld::getEvent(int32_t event) const
{
    return host_ ? host_->apiObjects().worldEvents.get(event) : std::string();
}

// What the handler answers is not used: the camera goes on either way.
bool ScriptWorld::fireEvent(int32_t event)
{
    // A bad slot number or a missing host answers false before an owner reference is built.
    if (!host_ || !ScriptEvents::validSlot(event))
        return false;
    const ScriptObjectRef owner = makeScriptObjectRef(this, kClassName, kGlobalName);
    return host_->apiObjects().worldEvents.fire(*host_, event, owner);
}

int32_t ScriptWorld::eventNumber(const char* name)
{
    // A null name ends the loop before its first pass and gives -1.
    for (int32_t event = 0; name && event < S_EVENT_COUNT; ++event)
        if (std::strcmp(ScriptEvents::slotName(event), name) == 0)
            return event;
    return -1;
}

} // namespace qm
