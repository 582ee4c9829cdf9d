/*
 * Keeps the registered world pointer, null until set, without owning it.
 */
#include "control/TargetWorld.h"

namespace qm {

namespace {

TargetWorld* g_world = nullptr;

} // namespace

void setTargetWorld(TargetWorld* world)
{
    g_world = world;
}

TargetWorld* targetWorld()
{
    return g_world;
}

} // namespace qm
