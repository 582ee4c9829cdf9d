/*
 * Runs an optional script handler; an empty name succeeds even without a script host, a real name
 * then fails.
 */
#include "ui/NamedHandler.h"

#include "script/ScriptHost.h"

namespace qm {

bool callNamedHandler(const char* name, ScriptHost* scripts, const ScriptObjectRef* object)
{
    if (!name || !*name)
        return true;
    if (!scripts)
        return false;
    return object ? scripts->callEvent(name, *object) : scripts->run(name);
}

} // namespace qm
