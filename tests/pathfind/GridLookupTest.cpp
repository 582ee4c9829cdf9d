/*
 * Checks the geometric lookups of the grid data on tiny grids assigned by hand: lattice index,
 * cell position, the floor under a point, neighbours and the nearest walkable cell. Cells are
 * listed row by row, and a cell's place in its row, not its column, goes into its id, so two
 * floors of one column have different ids. Id 0 means no cell throughout. The tests for the
 * nearest cell share a fixture whose grid is replaced by each call of cells().
 */
#include <gtest/gtest.h>

#include "GridFixtures.h"

#include <cmath>
#include <limits>

namespace qm::test {
namespace {

// Packs a height for the default lattice (offset 0, scale 10) into the low 15 bits and the blocked
// flag into the top one. Height 3.0 becomes 9830; heights must lie between 0 and 10 or they spill
// out of those bits.
GridCell at(int16_t column, float height = 0.0f, bool blocked = false)
{
    GridCell cell;
    cell.column = column;
    cell.height = uint16_t(quantised(height) | (blocked ? GridCell::kBlocked : 0));
    return cell;
}

TEST(GridLookup, LatticeIndexTruncatesAndStepsDownBelowZero)
{
    KzGridData grid;
    grid.assign(latticeOf(1.0f), {});
    // Negative values are truncated towards zero and then lowered by one: -1.5 gives -1, then -2.
    // This differs from rounding down only on whole negative numbers, where -2.0 gives -3.
    const std::pair<float, int64_t> cases[] = {{-2.0f, -3}, {-1.5f, -2}, {-0.25f, -1}, {0.0f, 0}, {0.99f, 0}, {1.0f, 1}};
    for (const auto& [x, column] : cases)
        EXPECT_EQ(grid.latticeIndex(x), column) << x;
    grid.assign(latticeOf(0.5f), {});
    EXPECT_EQ(grid.latticeIndex(1.2f), 2);
}

TEST(GridLookup, CellPositionFollowsColumnRowAndQuantisedHeight)
{
    KzGridData grid;
    GridCell cell = at(-3);
    cell.height = 0x8000 | 16383; // the blocked bit does not count
    // The cell is at column -3 in the second row, which is lattice row 2 + 1 = 3. Its centre is x
    // = (-3 + 0.5) * 0.5 = -1.25 and z = (3 + 0.5) * 0.5 = 1.75.
    grid.assign(latticeOf(0.5f, 2, -1.0f, 4.0f), {{at(0)}, {cell}});
    Vector3 p{9, 9, 9};
    ASSERT_TRUE(grid.cellPosition(makeCellId(1, 0), p));
    EXPECT_FLOAT_EQ(p.x, -1.25f);
    EXPECT_FLOAT_EQ(p.z, 1.75f);
    // Compared exactly, so the order of the float operations in cellPosition matters; the factor
    // is 1 / 32767.
    EXPECT_EQ(p.y, 16383.0f * 4.0f * 3.0518509e-05f + -1.0f);
    // No cell, a place past the row's end, a row past the last, and two ids with one zero half. A
    // refused id must leave the output as it was.
    for (uint32_t id : {0u, makeCellId(1, 1), makeCellId(2, 0), 0x00010000u, 0x00000001u}) {
        EXPECT_FALSE(grid.cellPosition(id, p)) << std::hex << id;
        EXPECT_EQ(p.x, -1.25f);
    }
}

TEST(GridLookup, CellAtPicksTheHighestFloorBelowThePoint)
{
    KzGridData grid;
    // Column 1 of row 0 holds floors 0.0 and 3.0, in that order.
    grid.assign(latticeOf(1.0f), {{at(0), at(1, 0.0f), at(1, 3.0f), at(2)}});
    const uint32_t lower = makeCellId(0, 1), upper = makeCellId(0, 2);
    struct Case {
        float y;
        bool walkableOnly, upperBlocked;
        float tolerance;
        uint32_t expected;
    };
    // A tolerance above 0 limits how far below the point the floor may lie: from 1.0, the floor at
    // 0.0 is out of reach with 0.3. Zero and negative tolerances set no limit. A blocked floor is
    // passed over only when walkable cells are asked for.
    const Case cases[] = {
        {3.2f, false, false, -1.0f, upper}, {3.2f, true, true, -1.0f, lower}, {3.2f, false, true, -1.0f, upper},
        {2.0f, false, false, -1.0f, lower}, {-0.6f, false, false, -1.0f, 0},  {1.0f, false, false, 0.3f, 0},
        {1.0f, false, false, 0.0f, lower},  {1.0f, false, false, -2.0f, lower}, {0.1f, false, false, 0.7f, lower},
    };
    for (const Case& c : cases) {
        const uint32_t id = upper;
        // Set in both directions for each case, because the grid is shared and would otherwise
        // keep the flag of the case before.
        grid.setBlocked(c.upperBlocked, std::span(&id, 1));
        EXPECT_EQ(grid.cellAt({1.5f, c.y, 0.5f}, c.walkableOnly, c.tolerance), c.expected)
            << c.y << " " << c.walkableOnly << " " << c.upperBlocked << " " << c.tolerance;
    }
    // Outside the rows, in a column without cells, or a NaN point: none.
    for (const Vector3& p : {Vector3{1.5f, 0, -0.5f}, Vector3{1.5f, 0, 1.5f}, Vector3{3.5f, 0, 0.5f},
                             Vector3{std::numeric_limits<float>::quiet_NaN(), 0, 0.5f}})
        EXPECT_EQ(grid.cellAt(p, false, -1.0f), 0u);
}

TEST(GridLookup, NeighboursFollowLinksAndSideDistancesUnlessBlocked)
{
    GridCell a = at(0), b = at(1), c = at(1, 3.0f), d = at(2), below = at(2);
    // The low nibble of sides counts places to the right and the high nibble places to the left,
    // so 0x20 on place 3 leads to place 1.
    d.sides = 0x20;  // left: two places back, past the upper layer of column 1
    b.sides = 0x02;  // right: two places forward
    a.nextLink = 0;
    below.previousLink = 0;
    c.sides = 0x01;  // right: the next place, which is blocked
    d.height |= GridCell::kBlocked;
    KzGridData grid;
    grid.assign(latticeOf(1.0f), {{a, b, c, d}, {below}});
    struct Case {
        uint32_t (KzGridData::*lookup)(uint32_t) const;
        uint32_t from, expected;
    };
    // The first case starts from the blocked cell d and still finds its neighbour: only the cell
    // being entered is tested for the flag.
    const Case cases[] = {
        {&KzGridData::neighbourLeft, makeCellId(0, 3), makeCellId(0, 1)},
        {&KzGridData::neighbourRight, makeCellId(0, 1), 0},                   // blocked
        {&KzGridData::neighbourRight, makeCellId(0, 2), 0},                   // blocked
        {&KzGridData::neighbourNextRow, makeCellId(0, 0), makeCellId(1, 0)},
        {&KzGridData::neighbourPreviousRow, makeCellId(1, 0), makeCellId(0, 0)},
        {&KzGridData::neighbourPreviousRow, makeCellId(0, 0), 0},             // -1
        {&KzGridData::neighbourLeft, makeCellId(0, 0), 0},                    // nibble 0
        {&KzGridData::neighbourNextRow, 0x00000001u, 0},                      // zero half
        {&KzGridData::neighbourNextRow, 0x00010000u, 0},
        {&KzGridData::neighbourLeft, makeCellId(0, 9), 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ((grid.*k.lookup)(k.from), k.expected) << std::hex << k.from;
    const uint32_t blocked = makeCellId(0, 3);
    grid.setBlocked(false, std::span(&blocked, 1));
    EXPECT_EQ(grid.neighbourRight(makeCellId(0, 1)), makeCellId(0, 3));
    // Unblocking clears the flag bit alone and leaves the height bits untouched.
    EXPECT_EQ(grid.cell(blocked)->height, d.height & GridCell::kHeightMask);
}

class NearestWalkable : public ::testing::Test {
protected:
    // One row at lattice row 0; the point stands in place (0, 0).
    void cells(std::vector<GridCell> row) { grid.assign(latticeOf(1.0f), {std::move(row)}); }
    uint32_t nearest(Vector3 direction, float range, Vector3 p = {0.2f, 0.0f, 0.2f})
    {
        return grid.nearestWalkable(p, direction, range);
    }
    KzGridData grid;
};

TEST_F(NearestWalkable, RangeCountsWholeRings)
{
    cells({at(3)});
    EXPECT_EQ(nearest({}, 3.0f), 0u); // rings 0, 1 and 2 only
    EXPECT_EQ(nearest({}, 3.5f), makeCellId(0, 0));
    // A negative range removes the limit.
    EXPECT_EQ(nearest({}, -1.0f), makeCellId(0, 0));
}

TEST_F(NearestWalkable, CellsBehindCountOnlyWhenNothingLiesInFront)
{
    // Column -2 is the nearer one, about 1.7 away against 3.3, so only the direction can make
    // column 3 win.
    cells({at(-2), at(3)});
    EXPECT_EQ(nearest({1, 0, 0}, 10.0f), makeCellId(0, 1));
    EXPECT_EQ(nearest({}, 10.0f), makeCellId(0, 0));
    cells({at(-2)});
    EXPECT_EQ(nearest({1, 0, 0}, 10.0f), makeCellId(0, 0)); // penalised, still returned
    cells({at(-2), at(0, 0.5f)}); // a floor well above the point is penalised too
    EXPECT_EQ(nearest({}, 10.0f), makeCellId(0, 0));
    GridCell blocked = at(0);
    blocked.height |= GridCell::kBlocked;
    cells({blocked, at(4)});
    EXPECT_EQ(nearest({}, 10.0f), makeCellId(0, 1));
}

TEST_F(NearestWalkable, EqualDistancesGoToTheOneExaminedLater)
{
    // Same distance from (0.5, 0.5): place (row 0, column 1) comes before (row 1, column 0).
    grid.assign(latticeOf(1.0f), {{at(1)}, {at(0)}});
    // Both centres are exactly 1.0 away, so the result shows that a later cell replaces an equal
    // best one.
    EXPECT_EQ(nearest({}, -1.0f, {0.5f, 0.0f, 0.5f}), makeCellId(1, 0));
    // Two layers of one column at one height: the later layer.
    cells({at(2, 0.0f), at(2, 0.0f)});
    EXPECT_EQ(nearest({}, -1.0f), makeCellId(0, 1));
}

TEST_F(NearestWalkable, EmptyGridsFarAndBrokenPointsEndTheSearch)
{
    grid.assign(latticeOf(1.0f), {});
    EXPECT_EQ(nearest({}, -1.0f), 0u);
    grid.assign(latticeOf(1.0f), {{}, {at(0)}});
    EXPECT_EQ(nearest({}, -1.0f), 0u); // the first row is empty
    cells({at(-2)});
    EXPECT_EQ(nearest({1, 0, 0}, -1.0f), makeCellId(0, 0)); // only penalised, no range
    // 1e30 is beyond a 64-bit lattice index, so stepping outwards from the point could not end;
    // without a range the cell must still be found, and with range 5 there is none.
    EXPECT_EQ(nearest({}, -1.0f, {1e30f, 0.0f, -1e30f}), makeCellId(0, 0));
    EXPECT_EQ(nearest({}, 5.0f, {1e30f, 0.0f, 0.0f}), 0u);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(nearest({}, -1.0f, {nan, nan, nan}), makeCellId(0, 0));
}

} // namespace
} // namespace qm::test
