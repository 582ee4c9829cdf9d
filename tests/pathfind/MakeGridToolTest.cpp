/*
 * Runs the grid tools on small text files and checks their results from outside. The first test
 * follows one grid from text through qm-mkdata and qm-pack into a package, and loads it by name.
 * The second feeds texts with one bad number and expects a failing exit code and a message that
 * names the line. What a tool prints is read back from out.txt, which is also shown when a check
 * fails.
 */
#include <gtest/gtest.h>

#include "PackageFixture.h"
#include "support/ToolRun.h"
#include "core/time/TimeManager.h"
#include "pathgrid/PathGridDataManager.h"
#include "support/RecordingSession.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace qm::test {
namespace {

class MakeGridToolTest : public PackageFixture {
protected:
    void write(const std::string& name, const std::string& text) { test::writeText(folder, name, text); }
    std::string read(const std::string& name) { return test::readText(folder, name); }
    int tool(const char* name, const std::string& arguments) { return test::runTool(folder, name, arguments); }

    TimeManager clocks;
    RecordingSession session;
    ResourceContext context{db, clocks, session};
};

// A grid made by qm-mkdata and packed by qm-pack loads by its scene's name; the holes,
// blocked cells, layers and lattice numbers of the text are in it.
TEST_F(MakeGridToolTest, GridFromTheToolLoadsFromPackages)
{
    // Six columns starting at -2 cover -2 to 3, and four rows start at 3. Positions in hole,
    // blocked and layer count from 0 within the lattice, so the layer's columns 2 to 3 are columns
    // 0 to 1 of the grid.
    write("cave.txt", "# a room with a gallery\nlattice 6 4 -2\ncell 0.5\nfirst_row 3\nheight -1 8\n"
                      "extra 1 2 3\nhole 0 0 1 0\nblocked 5 3\nlayer 2 1 3 2 3.0\n");
    ASSERT_EQ(tool("qm-mkdata", "grid cave.txt grid_cave.grid"), 0) << read("out.txt");
    write("data.txt", "[grid#.pak]\nx.grid >> [src]\n");
    write("list.txt", ".grid - grid_cave grid_cave.grid\n");
    // The list names grid_cave.grid, so the grid has to be made before this, and the package has
    // to exist before build().
    ASSERT_EQ(tool("qm-pack", "grid000.pak list.txt"), 0) << read("out.txt");
    ASSERT_TRUE(build());

    PathGridDataManager grids(context);
    ResourceEntry<KzGridData>& entry = grids.findOrCreate("grid_cave").entry();
    ASSERT_TRUE(entry.loadHeader(nullptr));
    const KzGridData& grid = *entry.data();
    EXPECT_EQ(grid.lattice().firstRow, 3);
    EXPECT_EQ(grid.lattice().extra, (std::array<int16_t, 3>{1, 2, 3}));
    EXPECT_EQ(grid.cellSize(), 0.5f);
    ASSERT_EQ(grid.rowCount(), 4);
    // Row 0 loses the two holes, 6 - 2 = 4; row 1 gains two gallery cells, 6 + 2 = 8.
    EXPECT_EQ(grid.rowSize(0), 4);
    EXPECT_EQ(grid.rowSize(1), 8);
    EXPECT_EQ(grid.cell(makeCellId(0, 0))->column, 0); // columns from -2, the first two are holes
    EXPECT_TRUE(grid.cell(makeCellId(3, 5))->blocked());
    // Place (row 1, column 0) holds the ground at 0 and the gallery at 3.
    const Vector3 below{0.25f, 0.1f, 2.25f}, above{0.25f, 3.1f, 2.25f};
    // Row 1 is lattice row 3 + 1 = 4, so its middle lies at 4 * 0.5 + 0.25 = 2.25. Columns -2 and
    // -1 take indices 0 and 1, then column 0 takes two, the lower floor before the upper.
    EXPECT_EQ(grid.cellAt(below, false, -1.0f), makeCellId(1, 2));
    EXPECT_EQ(grid.cellAt(above, false, -1.0f), makeCellId(1, 3));
    EXPECT_EQ(grid.brokenLinks(), 0);
}

TEST_F(MakeGridToolTest, BadTextIsRefusedWithItsLine)
{
    write("bad.txt", "lattice 4 4\nhole 1 x\n");
    EXPECT_NE(tool("qm-mkdata", "grid bad.txt bad.grid"), 0);
    EXPECT_NE(read("out.txt").find("line 2"), std::string::npos) << read("out.txt");
    // A text without a lattice line is refused too.
    write("none.txt", "cell 1\n");
    EXPECT_NE(tool("qm-mkdata", "grid none.txt none.grid"), 0);

    // Each number of each line in turn beyond what its field takes, and not finite or beyond
    // what a double holds.
    const std::vector<std::string> lines = {"lattice 4 4", "cell 0.5", "first_row 0", "height 0 8", "step 0.5",
                                            "extra 0 0 0", "hole 1 1 2 2", "ground 0 0 1 1 2", "layer 0 0 1 1 3"};
    const char* const unreadable[] = {"nan", "inf", "1e400"};
    // Counts across all lines, so successive fields take nan, inf and 1e400 in turn. The 24 fields
    // get two bad values each, which makes 48 runs of the tool.
    int32_t turn = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        std::istringstream words(lines[l]);
        std::vector<std::string> parts{std::istream_iterator<std::string>(words), {}};
        // Word 0 is the keyword and stays as it is.
        for (size_t field = 1; field < parts.size(); ++field) {
            for (const char* value : {"-2e6", unreadable[turn++ % 3]}) {
                std::string text;
                // Rebuilds the whole text with one word replaced, so the other lines stay valid
                // and the failure can be pinned on line l.
                for (size_t k = 0; k < lines.size(); ++k) {
                    std::istringstream w(lines[k]);
                    std::vector<std::string> own{std::istream_iterator<std::string>(w), {}};
                    if (k == l)
                        own[field] = value;
                    for (const std::string& word : own)
                        text += word + " ";
                    text += "\n";
                }
                write("huge.txt", text);
                EXPECT_NE(tool("qm-mkdata", "grid huge.txt huge.grid"), 0) << text;
                EXPECT_NE(read("out.txt").find("line " + std::to_string(l + 1)), std::string::npos)
                    << text << read("out.txt");
            }
        }
    }
}

} // namespace
} // namespace qm::test
