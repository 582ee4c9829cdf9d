#pragma once

#include <array>
#include <cstdint>

namespace qm {

// The fixed numbers of a walk grid besides its rows.
struct GridLattice {
    int16_t firstRow = 0;      // lattice row (z index) of row index 0
    float heightOffset = 0.0f; // world height of quantised height 0
    float heightScale = 1.0f;  // world height of quantised height 32767 above the offset
    float cellSize = 1.0f;     // edge of a cell in x and z
    std::array<int16_t, 3> extra{}; // kept and written back, read by nothing

    bool operator==(const GridLattice&) const = default;
};

} // namespace qm
