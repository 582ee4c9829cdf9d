/*
 * Answers queries about collision groups from fixed tables. Group numbers are checked before a
 * table is indexed, so one out of range yields "invalid", no collision or no flags.
 */
#include "physics/PhysicsGroups.h"

namespace qm {

namespace {

// Has no entry for group 7, so physicsGroupName must deal with that group before it indexes.
constexpr const char* kNames[] = {
    "Static", "Static invisible", "Main character", "NPC", "Dynamic", "Dynamic invisible", "Trigger",
};

// Row = first group, column = second group.
constexpr uint8_t kCollide[kPhysicsGroupCount][kPhysicsGroupCount] = {
    {0, 0, 1, 1, 1, 1, 0, 0},
    {0, 0, 1, 0, 0, 0, 0, 0},
    {1, 1, 1, 1, 1, 1, 1, 1},
    {1, 0, 1, 1, 1, 1, 1, 1},
    {1, 0, 1, 1, 1, 1, 1, 1},
    {1, 0, 1, 1, 1, 1, 0, 1},
    {0, 0, 1, 1, 1, 0, 0, 0},
    {0, 0, 1, 1, 1, 1, 0, 0},
};

// Separate from kCollide: groups 0 and 6 don't collide, yet their entry is 6. Both tables are
// symmetric, so the order of the two groups doesn't change an answer.
constexpr int32_t kPairFlags[kPhysicsGroupCount][kPhysicsGroupCount] = {
    {0, 0, 6, 6, 0, 0, 6, 0},
    {0, 0, 6, 6, 0, 0, 0, 0},
    {6, 6, 6, 6, 6, 6, 6, 6},
    {6, 6, 6, 6, 6, 6, 6, 6},
    {0, 0, 6, 6, 0, 0, 6, 0},
    {0, 0, 6, 6, 0, 0, 0, 0},
    {6, 0, 6, 6, 6, 0, 0, 0},
    {0, 0, 6, 6, 0, 0, 0, 0},
};

bool inRange(int32_t group)
{
    return group >= 0 && group < kPhysicsGroupCount;
}

} // namespace

const char* physicsGroupName(int32_t group)
{
    if (group == kPhysicsGroupUnnamed)
        return "";
    return group >= 0 && group < kPhysicsGroupUnnamed ? kNames[group] : "invalid";
}

bool physicsGroupsCollide(int32_t a, int32_t b)
{
    return inRange(a) && inRange(b) && kCollide[a][b] != 0;
}

int32_t physicsGroupPairFlags(int32_t a, int32_t b)
{
    return inRange(a) && inRange(b) ? kPairFlags[a][b] : 0;
}

} // namespace qm
