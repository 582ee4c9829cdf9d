#pragma once

#include <cstdint>

namespace qm {

// The eight collision groups of shapes and actors. Group 7 has no name: triangle-mesh
// rigits stored with group 0 are put there.
constexpr int32_t kPhysicsGroupCount = 8;
constexpr int32_t kPhysicsGroupNpc = 3;
constexpr int32_t kPhysicsGroupTrigger = 6;
constexpr int32_t kPhysicsGroupUnnamed = 7;

// "Static", "Static invisible", "Main character", "NPC", "Dynamic", "Dynamic invisible",
// "Trigger"; empty for group 7, "invalid" outside 0..7.
const char* physicsGroupName(int32_t group);
// Whether two groups collide; only a <= b is ever applied.
bool physicsGroupsCollide(int32_t a, int32_t b);
// The actor-group pair flags of two groups (6: report touch start and end).
int32_t physicsGroupPairFlags(int32_t a, int32_t b);

} // namespace qm
