#pragma once

#include "pathgrid/GridBuilder.h"
#include "pathgrid/KzGridData.h"

#include <cstdint>

namespace qm::test {

inline GridLattice latticeOf(float cellSize, int16_t firstRow = 0, float heightOffset = 0.0f,
                             float heightScale = 10.0f)
{
    GridLattice lattice;
    lattice.cellSize = cellSize;
    lattice.firstRow = firstRow;
    lattice.heightOffset = heightOffset;
    lattice.heightScale = heightScale;
    return lattice;
}

// Quantised height of a world height on latticeOf's default scale (10 above 0).
inline uint16_t quantised(float height)
{
    return uint16_t(height / 10.0f * 32767.0f + 0.5f);
}

// Randomly holed and blocked grids with galleries on ramps, drawn from the engine's
// generator with the given seed.
void buildRandomGrid(KzGridData& grid, uint32_t seed, int32_t columns, int32_t rows, bool layered);

} // namespace qm::test
