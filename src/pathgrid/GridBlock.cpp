/*
 * Tests whether the ground around a position is walkable by following cell links outwards from the
 * cell found there. Rows are checked from the centre cell and from each side neighbour in turn;
 * the first missing link ends the test with position untouched.
 */
#include "pathgrid/GridBlock.h"

#include "pathgrid/KzGridData.h"

namespace qm {

namespace {

constexpr float kRaise = 0.5f;
constexpr int kReach = 3;

bool rowsOpen(const KzGridData& grid, uint32_t cell)
{
    // Id 0 means no cell, so a missing link stops the walk before it is followed further.
    uint32_t back = cell, ahead = cell;
    for (int i = 0; i < kReach; ++i) {
        back = grid.neighbourPreviousRow(back);
        ahead = grid.neighbourNextRow(ahead);
        if (!back || !ahead)
            return false;
    }
    return true;
}

} // namespace

bool isOnWalkableBlock(const KzGridData& grid, Vector3& position)
{
    const uint32_t cell = grid.cellAt({position.x, position.y + kRaise, position.z}, true, -1.0f);
    if (!cell || !rowsOpen(grid, cell))
        return false;
    uint32_t left = cell, right = cell;
    for (int i = 0; i < kReach; ++i) {
        left = grid.neighbourLeft(left);
        right = grid.neighbourRight(right);
        if (!left || !right || !rowsOpen(grid, left) || !rowsOpen(grid, right))
            return false;
    }
    return grid.cellPosition(cell, position);
}

} // namespace qm
