#pragma once

#include <cstdint>

namespace qm {

// What each of the 62 material kinds allows at detail levels 0, 1 and 2, and its ENVMAP digit.
class MaterialKindTable {
public:
    static constexpr int32_t kKinds = 62;
    static constexpr int32_t kFailedKind = 61;

    // Flag bits of a kind's word.
    static constexpr uint32_t kNormalMap = 1u << 2;
    static constexpr uint32_t kSpecularMap = 1u << 3;
    static constexpr uint32_t kEnvironment = 1u << 4;
    static constexpr uint32_t kTakesLights = 1u << 7;
    static constexpr uint32_t kTerrain = 1u << 8;
    static constexpr uint32_t kHeightMap = 1u << 9;
    static constexpr uint32_t kTiledAmbient = 1u << 11;
    static constexpr uint32_t kEnvironmentMask = 1u << 12;

    static bool valid(int32_t kind) { return kind >= 0 && kind < kKinds; }
    // Detail levels outside 0..2 read level 2; invalid kinds read the failed kind.
    static uint32_t flags(int32_t kind, int32_t detail);
    static int32_t envMap(int32_t kind);
    static bool water(int32_t kind) { return kind >= 26 && kind <= 28; }
};

} // namespace qm
