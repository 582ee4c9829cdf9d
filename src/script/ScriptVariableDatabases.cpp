#include "script/ScriptVariableDatabases.h"

namespace qm {

bool ScriptVariableDatabases::initialize(ScriptDataSource& data)
{
    const bool global = globals.initialize(data);
    const bool local = locales.initialize(data);
    return global && local;
}

void ScriptVariableDatabases::release()
{
    globals.release();
    locales.release();
}

} // namespace qm
