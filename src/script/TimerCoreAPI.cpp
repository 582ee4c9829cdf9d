/*
 * Asks the installed callback for the current scene's timers on each call; an unset callback
 * counts as having no scene.
 */
#include "script/TimerCoreAPI.h"

#include "core/log/Log.h"

namespace qm {

TimerCore* TimerCoreAPI::sceneTimers() const
{
    TimerCore* core = sceneTimers_ ? sceneTimers_() : nullptr;
    if (!core) {
        Log::error("Can't get timers interface: Create scene first");
        Log::scriptError("Can't use scene timers: Create scene first");
    }
    return core;
}

} // namespace qm
