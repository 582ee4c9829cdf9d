/*
 * Builds a bit mask from the config's debug category: each switch for which getBool() returns true
 * adds its bit and is logged.
 */
#include "engine/DebugSwitches.h"

#include "core/config/IniFile.h"
#include "core/log/Log.h"

namespace qm {

uint64_t readDebugSwitches(IniFile& config)
{
    uint64_t flags = 0;
    IniCategory& debug = config.category("debug");
    for (const DebugSwitch& s : kDebugSwitches) {
        bool on = false;
        if (debug.variable(s.key).getBool(on, s.defaultValue)) {
            flags |= s.bit;
            Log::info("Enabled flag [%s]%s.", "debug", s.key);
        } else {
            flags &= ~s.bit;
        }
    }
    return flags;
}

} // namespace qm
