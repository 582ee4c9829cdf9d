/*
 * Gives the name of a kind for messages, from a table in the order of the enum, whose values index
 * it directly.
 */
#include "objects/GameObjectKind.h"

namespace qm {

namespace {

constexpr const char* kKindNames[GO_KIND_COUNT] = {
    "particle", "model", "physicsModel", "scene", "physicsScene", "trigger", "physicsTrigger",
    "sound", "movie", "light", "dialog", "sprite", "grid",
};

} // namespace

const char* gameObjectKindName(int64_t kind)
{
    return isValidGameObjectKind(kind) ? kKindNames[kind] : "invalid";
}

} // namespace qm
