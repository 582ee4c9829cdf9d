#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "GridFixtures.h"
#include "LiteralPathSearch.h"
#include "core/math/Random.h"

namespace qm::test {
namespace {

std::vector<uint32_t> ids(std::initializer_list<std::pair<int32_t, int32_t>> cells)
{
    std::vector<uint32_t> out;
    for (const auto& [row, index] : cells)
        out.push_back(makeCellId(row, index));
    return out;
}

// Route and expansions of both searches, which must agree.
std::vector<uint32_t> route(KzGridData& grid, uint32_t start, uint32_t goal, float maximum)
{
    std::vector<uint32_t> production, literal;
    const int32_t n = grid.findPath(start, goal, production, maximum);
    const int32_t expanded = grid.lastExpanded();
    const int32_t limit = grid.searchLimit();
    LiteralPathSearch oracle;
    EXPECT_EQ(oracle.find(grid, start, goal, literal, maximum), n);
    EXPECT_EQ(literal, production);
    EXPECT_EQ(oracle.expanded(), expanded);
    EXPECT_EQ(grid.searchLimit(), limit);
    EXPECT_EQ(size_t(n), production.size());
    return production;
}

TEST(PathSearch, StartAtTheGoalGivesThatCell)
{
    KzGridData grid;
    GridBuilder(4, 4, latticeOf(1.0f)).build(grid);
    EXPECT_EQ(route(grid, makeCellId(2, 1), makeCellId(2, 1), 0.0f), ids({{2, 1}}));
}

TEST(PathSearch, CellsThatNameNothingGiveNoRoute)
{
    KzGridData grid;
    GridBuilder(4, 4, latticeOf(1.0f)).build(grid);
    std::vector<uint32_t> out{1, 2};
    for (const auto& [start, goal] : {std::pair{0u, makeCellId(0, 0)}, std::pair{makeCellId(0, 0), makeCellId(4, 0)},
                                      std::pair{makeCellId(0, 7), makeCellId(0, 0)}}) {
        EXPECT_EQ(grid.findPath(start, goal, out, 0.0f), 0);
        EXPECT_TRUE(out.empty());
    }
}

TEST(PathSearch, DiagonalsNeedBothStraightCellsOpen)
{
    KzGridData grid;
    GridBuilder open(3, 3, latticeOf(1.0f));
    open.build(grid);
    EXPECT_EQ(route(grid, makeCellId(0, 0), makeCellId(1, 1), 0.0f), ids({{0, 0}, {1, 1}}));
    GridBuilder walled(3, 3, latticeOf(1.0f));
    walled.block(0, 1);
    walled.build(grid);
    EXPECT_EQ(route(grid, makeCellId(0, 0), makeCellId(1, 1), 0.0f), ids({{0, 0}, {1, 0}, {1, 1}}));
}

// A wall across the lattice: the route ends at the explored cell nearest the goal on
// the goal's floor, or at the start when no explored cell shares that floor.
TEST(PathSearch, UnreachableGoalFallsBackToTheBestExploredCell)
{
    KzGridData grid;
    GridBuilder builder(6, 3, latticeOf(1.0f));
    for (int32_t r = 0; r < 3; ++r)
        builder.block(r, 3);
    builder.build(grid);
    const std::vector<uint32_t> toWall = route(grid, makeCellId(1, 0), makeCellId(1, 5), 0.0f);
    ASSERT_FALSE(toWall.empty());
    EXPECT_EQ(toWall.back(), makeCellId(1, 2));
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 4; c < 6; ++c)
            builder.setGround(r, c, 3.0f);
    builder.build(grid);
    EXPECT_EQ(route(grid, makeCellId(1, 0), makeCellId(1, 5), 0.0f), ids({{1, 0}}));
}

TEST(PathSearch, MaximumDistanceLimitsTheCostExpanded)
{
    KzGridData grid;
    GridBuilder(150, 1, latticeOf(0.5f)).build(grid);
    const uint32_t start = makeCellId(0, 0), goal = makeCellId(0, 149);
    // 50.0 at cell size 0.5: 100 cells, limit 1000; the first node beyond it ends the search.
    const std::vector<uint32_t> limited = route(grid, start, goal, 50.0f);
    EXPECT_EQ(grid.searchLimit(), 1000);
    ASSERT_EQ(limited.size(), 102u);
    EXPECT_EQ(limited.back(), makeCellId(0, 101));
    EXPECT_EQ(route(grid, start, goal, 0.0f).size(), 150u);
    EXPECT_EQ(grid.searchLimit(), 0);
    EXPECT_EQ(route(grid, start, goal, -5.0f).size(), 150u);
    EXPECT_EQ(grid.searchLimit(), -100);
}

TEST(PathSearch, SearchesAllocateNothingOnceThePoolExists)
{
    KzGridData grid;
    buildRandomGrid(grid, 17, 40, 40, true);
    std::vector<uint32_t> out;
    out.reserve(size_t(grid.cellCount()));
    grid.findPath(makeCellId(0, 0), makeCellId(39, 0), out, 0.0f);
    const uint64_t before = allocationCount();
    for (int32_t r = 1; r < 39; ++r)
        grid.findPath(makeCellId(r, 0), makeCellId(39 - r, 1), out, r % 2 ? 0.0f : 5.0f);
    EXPECT_EQ(allocationCount(), before);
}

// A long open corridor: nodes left open behind the start keep their f while the lowest f
// falls by one a step towards the goal, so the open list spreads over more f values than
// the search's first bucket ring holds. Routes stay the literal search's, and the search
// arrays stay small.
TEST(PathSearch, WideSpreadsOfOpenCostsKeepTheLiteralRoutes)
{
    KzGridData grid;
    GridBuilder(1400, 3, latticeOf(1.0f)).build(grid);
    route(grid, makeCellId(1, 6), makeCellId(1, 12), 0.0f);
    const size_t before = grid.searchMemoryBytes();
    for (const auto& [start, goal] : {std::pair{6, 1390}, std::pair{1393, 2}, std::pair{700, 10}}) {
        const std::vector<uint32_t> found = route(grid, makeCellId(1, start), makeCellId(1, goal), 0.0f);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found.back(), makeCellId(1, goal));
    }
    EXPECT_GT(grid.searchMemoryBytes(), before); // the ring grew
    EXPECT_LE(grid.searchMemoryBytes(), size_t(grid.cellCount()) * 32);
}

// A node belongs to a search by the search's number, and the numbers wrap after 65,535
// searches: nodes reached before the wrap are forgotten, not taken for the new search's.
TEST(PathSearch, NodesReachedBeforeTheSearchNumbersWrapAreForgotten)
{
    KzGridData grid;
    buildRandomGrid(grid, 5, 16, 16, true);
    seedRandom(35);
    const auto anyCell = [&] { return grid.idOfDense(int32_t(randomUnit() * (grid.cellCount() - 1))); };
    std::vector<std::pair<uint32_t, uint32_t>> queries(20);
    for (auto& [start, goal] : queries) {
        start = anyCell();
        goal = anyCell();
    }
    route(grid, queries[0].first, queries[0].second, 0.0f); // the first number
    // Searches that end at once touch only their start cell: the first search's nodes
    // keep its number until it comes round again.
    std::vector<uint32_t> out;
    for (int i = 1; i < 65535; ++i)
        grid.findPath(queries[1].first, queries[1].first, out, 0.0f);
    for (const auto& [start, goal] : queries)
        route(grid, start, goal, 0.0f);
}

// The engine's search against the literal one on generated grids, layered ones
// included, with cells blocked and freed between searches.
TEST(PathSearch, EqualsTheLiteralSearchOnGeneratedGrids)
{
    struct Case {
        uint32_t seed;
        int32_t columns, rows;
        bool layered;
    };
    for (const Case& c : {Case{1, 24, 24, false}, Case{2, 31, 17, true}, Case{3, 40, 40, true}, Case{4, 9, 50, false}}) {
        KzGridData grid;
        buildRandomGrid(grid, c.seed, c.columns, c.rows, c.layered);
        seedRandom(c.seed * 7);
        const auto anyCell = [&] { return grid.idOfDense(int32_t(randomUnit() * (grid.cellCount() - 1))); };
        int32_t reachedGoal = 0;
        for (int i = 0; i < 120; ++i) {
            const uint32_t start = anyCell(), goal = anyCell();
            const float maximum = i % 3 == 0 ? 0.0f : i % 3 == 1 ? 50.0f : 4.0f;
            const std::vector<uint32_t> found = route(grid, start, goal, maximum);
            ASSERT_FALSE(found.empty()) << c.seed << " " << i;
            EXPECT_EQ(found.front(), start);
            reachedGoal += found.back() == goal;
            if (i % 10 == 0) {
                const uint32_t toggled = anyCell();
                grid.setBlocked(!grid.cell(toggled)->blocked(), std::span(&toggled, 1));
            }
        }
        EXPECT_GT(reachedGoal, 10) << c.seed;
    }
}

// Rows of cells with links drawn at random: links to any place of the next and previous
// rows, missing or leading outside them, side distances of any length, layers, heights and
// blocked bits at random. The two ways to a diagonal often lead to different cells, or one
// leads nowhere.
void buildTangledGrid(KzGridData& grid, int32_t rows, int32_t mostPerRow)
{
    std::vector<int32_t> sizes(static_cast<size_t>(rows));
    for (int32_t& size : sizes)
        size = int32_t(randomUnit() * (mostPerRow + 1));
    const auto link = [&](int32_t row) {
        const int32_t size = row >= 0 && row < rows ? sizes[size_t(row)] : 0;
        return randomUnit() < 0.15 ? -1 : int32_t(randomUnit() * (size + 2)) - 1; // one past the row at times
    };
    std::vector<std::vector<GridCell>> cells(static_cast<size_t>(rows));
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t i = 0; i < sizes[size_t(r)]; ++i) {
            GridCell cell;
            cell.column = int16_t(int32_t(randomUnit() * 20) - 3);
            cell.height = uint16_t(int32_t(randomUnit() * 32767) | (randomUnit() < 0.15 ? GridCell::kBlocked : 0));
            cell.previousLink = int16_t(link(r - 1));
            cell.nextLink = int16_t(link(r + 1));
            const int32_t back = randomUnit() < 0.2 ? 0 : 1 + int32_t(randomUnit() * 3);
            const int32_t forward = randomUnit() < 0.2 ? 0 : 1 + int32_t(randomUnit() * 3);
            cell.sides = uint8_t(back << 4 | forward);
            cells[size_t(r)].push_back(cell);
        }
    grid.assign(latticeOf(0.5f, 0, 0.0f, 3.0f), cells);
}

// The literal search against the engine's on thousands of searches over grids of any links,
// with limits, cells blocked and freed between searches, and blocked starts and goals.
TEST(PathSearch, EqualsTheLiteralSearchOnGridsOfAnyLinks)
{
    int32_t reachedGoal = 0, searches = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        seedRandom(seed);
        KzGridData grid;
        buildTangledGrid(grid, 2 + int32_t(randomUnit() * 20), 1 + int32_t(randomUnit() * 12));
        if (grid.cellCount() < 2)
            continue;
        const auto anyCell = [&] { return grid.idOfDense(int32_t(randomUnit() * (grid.cellCount() - 1))); };
        for (int i = 0; i < 12; ++i) {
            const uint32_t start = anyCell(), goal = anyCell();
            const float maximum = i % 3 == 0 ? 0.0f : i % 3 == 1 ? 2.0f : 4.5f;
            const std::vector<uint32_t> found = route(grid, start, goal, maximum);
            ASSERT_FALSE(found.empty()) << seed << " " << i;
            reachedGoal += found.back() == goal;
            ++searches;
            const uint32_t toggled = anyCell();
            grid.setBlocked(!grid.cell(toggled)->blocked(), std::span(&toggled, 1));
        }
    }
    EXPECT_GT(searches, 3000);
    EXPECT_GT(reachedGoal, searches / 10);
}

} // namespace
} // namespace qm::test
