/*
 * Keeps a plain pointer to the registered world, which must outlive its registration.
 */
#include "control/CharacterWorld.h"

namespace qm {

namespace {

CharacterWorld g_neutral;
CharacterWorld* g_world = nullptr;

} // namespace

void setCharacterWorld(CharacterWorld* world)
{
    g_world = world;
}

CharacterWorld& characterWorld()
{
    return g_world ? *g_world : g_neutral;
}

} // namespace qm
