#pragma once

#include "core/math/Vector3.h"

namespace qm {

class KzGridData;

// True when the position raised by 0.5 lies over a walkable cell whose 7 x 7 block (three
// side neighbours each way, then three linked rows each way from each of those) is all
// there and open; the position then moves onto the cell.
bool isOnWalkableBlock(const KzGridData& grid, Vector3& position);

} // namespace qm
