/*
 * Loads and releases both variable databases; holding the results separately keeps a failed
 * globals load from skipping the locales.
 */
#include "script/ScriptVariableDatabases.h"

namespace qm {

bool ScriptVariableDatabases::initialize()
{
    const bool global = globals.initialize();
    const bool local = locales.initialize();
    return global && local;
}

void ScriptVariableDatabases::release()
{
    globals.release();
    locales.release();
}

} // namespace qm
