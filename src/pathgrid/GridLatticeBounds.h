#pragma once

#include "pathgrid/GridLattice.h"

namespace qm {

// A walk grid's cell edge is from 1 mm to 1 km and its heights' offset and scale within
// ±1e6 m: beyond them lattice indices and floor heights overflow.
inline constexpr float kMinGridCellSize = 0.001f;
inline constexpr float kMaxGridCellSize = 1000.0f;
inline constexpr float kMaxGridHeight = 1.0e6f;

// What of the lattice is out of bounds or not finite ("cell size", "height offset",
// "height scale"), or null.
const char* latticeOutOfBounds(const GridLattice& lattice);

} // namespace qm
