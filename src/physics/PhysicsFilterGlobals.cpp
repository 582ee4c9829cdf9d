/*
 * Serves one constant set of filter values to all callers.
 */
#include "physics/PhysicsFilterGlobals.h"

namespace qm {

const PhysicsFilterGlobals& PhysicsFilterGlobals::instance()
{
    static const PhysicsFilterGlobals globals;
    return globals;
}

} // namespace qm
