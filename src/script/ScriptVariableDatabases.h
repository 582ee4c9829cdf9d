#pragma once

#include "script/ScriptGlobals.h"
#include "script/ScriptLocales.h"

namespace qm {

// The global and the localised variables, owned by the engine.
struct ScriptVariableDatabases {
    explicit ScriptVariableDatabases(FilePackageDBData& database) : globals(database), locales(database) {}

    ScriptGlobals globals;
    ScriptLocales locales;

    // Both are always tried, the globals first; true when both load.
    bool initialize();
    void release();
};

} // namespace qm
