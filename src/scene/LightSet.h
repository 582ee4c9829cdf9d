#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/math/Vector3.h"

namespace qm {

class StreamReader;
class StreamWriter;

// One colour set of a light set: global, main, ambient, diffuse, specular, env.
struct LightSetColours {
    enum Index { GLOBAL = 0, MAIN, AMBIENT, DIFFUSE, SPECULAR, ENV, COUNT };
    std::array<Vector3, COUNT> colour{{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 1}}};
};

// A named record of lighting parameters: exterior and interior colours and the shadow.
// Stored as 304 bytes, the content of a compiled ".ls" file.
struct LightSet {
    static constexpr int32_t kStoredSize = 304;
    static constexpr uint32_t FLAG_FROM_FILE = 1u << 1;

    std::string name;
    uint32_t flags = 0;
    LightSetColours exterior;
    LightSetColours interior;
    float shadowPower = 1.0f;
    float shadowDensity = 16.0f;
    float shadowLength = 2.0f;
    float shadowSoftness = 0.0f;
    Vector3 shadowColour;

    // The values are read as stored; lightSetOutOfRange tells whether they may be used.
    void read(StreamReader& in);
    void write(StreamWriter& out) const;
};

} // namespace qm
