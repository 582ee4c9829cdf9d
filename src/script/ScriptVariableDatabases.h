#pragma once

#include "script/ScriptGlobals.h"
#include "script/ScriptLocales.h"

namespace qm {

class ScriptDataSource;

// The global and the localised variables, owned by the engine.
struct ScriptVariableDatabases {
    ScriptGlobals globals;
    ScriptLocales locales;

    // Both are always tried, the globals first; true when both load.
    bool initialize(ScriptDataSource& data);
    void release();
};

} // namespace qm
