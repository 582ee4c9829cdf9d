/*
 * Builds a package with one whole grid and one truncated grid, then drives both through the
 * entries of a PathGridDataManager. SetUp writes the rule text and the package before it calls
 * build(), and each test asks the manager for an entry by name, loads it and looks at the grid
 * behind it. The tests watch what a release leaves behind and which log lines it writes.
 */
#include <gtest/gtest.h>

#include "GridBytes.h"
#include "GridFixtures.h"
#include "PackageFixture.h"
#include "core/stream/MemoryStream.h"
#include "core/time/TimeManager.h"
#include "pathgrid/PathGridDataManager.h"
#include "support/RecordingSession.h"

#include <algorithm>

namespace qm::test {
namespace {

class GridResourceTest : public PackageFixture {
protected:
    void SetUp() override
    {
        PackageFixture::SetUp();
        // Eight columns by six rows with no layers, which is why the first test expects a
        // rowCount() of 6.
        KzGridData grid;
        buildRandomGrid(grid, 5, 8, 6, false);
        MemoryStream file;
        grid.writeFile(file);
        const std::string good(reinterpret_cast<const char*>(file.data()), size_t(file.size()));
        // Losing the last three bytes keeps the start of the file intact, so the load has to
        // notice that the data ends early.
        const std::string cut = good.substr(0, good.size() - 3);
        writeText("data.txt", "[data#.$]\nx.grid >> [src]\n");
        // The local stream called file hides the fixture's file() helper, hence this->.
        writePackage("data000.en", 0, 0, {this->file(".grid", "", "grid_cave", good), this->file(".grid", "", "grid_cut", cut)});
        ASSERT_TRUE(build());
    }

    bool loggedAs(const std::string& text, int32_t channel, int32_t severity) const
    {
        // A local copy, so that begin() and end() belong to the same container.
        const auto records = log.records();
        return std::any_of(records.begin(), records.end(), [&](const LogRecord& r) {
            return r.text == text && r.channel == channel && r.severity == severity;
        });
    }

    TimeManager clocks;
    RecordingSession session;
    // Members are built in this order and destroyed in reverse: the context takes the clocks and
    // the session, and the manager takes the context.
    ResourceContext context{db, clocks, session};
    PathGridDataManager grids{context};
};

TEST_F(GridResourceTest, GridLoadsOnFirstUseAndItsReleaseIsLogged)
{
    ResourceEntry<KzGridData>& entry = grids.findOrCreate("grid_cave").entry();
    ASSERT_TRUE(entry.loadHeader(nullptr));
    ASSERT_NE(entry.data(), nullptr);
    EXPECT_EQ(entry.data()->rowCount(), 6);
    EXPECT_GT(entry.data()->cellCount(), 0);
    entry.release();
    EXPECT_EQ(entry.data(), nullptr);
    EXPECT_TRUE(loggedAs("Release path finding grid [grid_cave]", LOG_SYSTEM, LOG_INFORMATION));
}

TEST_F(GridResourceTest, ReleaseLeavesAnEmptyGridAndLogsOnlyWithTheResourceLog)
{
    db.setResourceLog(false);
    ResourceEntry<KzGridData>& entry = grids.findOrCreate("grid_cave").entry();
    ASSERT_TRUE(entry.loadHeader(nullptr));
    KzGridData& grid = *entry.data();
    std::vector<uint32_t> route;
    // Searching first means the release meets a grid that has already been used for a route.
    grid.findPath(makeCellId(0, 0), makeCellId(0, 0), route, 0.0f);
    grid.release("grid_cave");
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_EQ(grid.cellCount(), 0);
    // Id 0 names no cell, so it is the answer for a place on an emptied grid.
    EXPECT_EQ(grid.cellAt({0.25f, 0.0f, 0.25f}, false, -1.0f), 0u);
    EXPECT_EQ(grid.findPath(makeCellId(0, 0), makeCellId(0, 0), route, 0.0f), 0);
    entry.release();
    EXPECT_FALSE(logged("Release path finding grid [grid_cave]"));
}

TEST_F(GridResourceTest, BrokenGridFileIsRefusedByName)
{
    ResourceEntry<KzGridData>& entry = grids.findOrCreate("grid_cut").entry();
    EXPECT_FALSE(entry.loadHeader(nullptr));
    EXPECT_EQ(entry.data(), nullptr);
    EXPECT_TRUE(logged("Fail read pathfind [grid_cut] header"));
}

} // namespace
} // namespace qm::test
