/*
 * Tests the scene object that plans and follows a route over shared grid data, from creation
 * through saving and loading. The fixture writes a package with a whole and a cut grid file, and
 * make() creates objects that look up the data by resource name. Most route tests go through
 * route(), which finds cells, searches and sets the end pose, and then call steer() with character
 * positions to watch progress, movement and cutting. Blocked cells are set through data(), on the
 * same grid data that the objects use, so a change reaches existing routes.
 */
#include <gtest/gtest.h>

#include "GridFixtures.h"
#include "PackageFixture.h"
#include "core/config/IniFile.h"
#include "core/stream/MemoryStream.h"
#include "core/time/TimeManager.h"
#include "pathfind/Grid.h"
#include "pathgrid/GridBuilder.h"
#include "support/RecordingSession.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace qm::test {
namespace {

// A flat 12 x 8 grid of unit cells at height 0 named "grid_hall" (cell (c, r) centred at
// (c + 0.5, 0, r + 0.5)), and a cut copy of its file, "grid_cut".
class GridObjectTest : public PackageFixture {
protected:
    // The base has to be set up before the package can be written, and the package built before a
    // grid is looked up in it.
    void SetUp() override
    {
        PackageFixture::SetUp();
        GridBuilder builder(12, 8, latticeOf(1.0f));
        builder.makeHole(7, 11);
        KzGridData grid;
        builder.build(grid);
        MemoryStream file;
        grid.writeFile(file);
        const std::string bytes(reinterpret_cast<const char*>(file.data()), size_t(file.size()));
        writeText("data.txt", "[data#.$]\nx.grid >> [src]\n");
        // Three bytes less end the file inside its trailing values: rows and cells are complete,
        // yet the load has to fail.
        const std::string cut = bytes.substr(0, bytes.size() - 3);
        // The local stream named file hides the fixture's method, hence this->.
        writePackage("data000.en", 0, 0,
                     {this->file(".grid", "", "grid_hall", bytes), this->file(".grid", "", "grid_cut", cut)});
        ASSERT_TRUE(build());
        setPathFindConfig(&config);
    }
    // Grids go first, while the settings and the base's package they were created with still
    // exist.
    void TearDown() override
    {
        grids_.clear();
        setPathFindConfig(nullptr);
        PackageFixture::TearDown();
    }

    // The fixture owns the object, and the reference stays good when grids_ grows because only the
    // pointers move. The resource must yield a grid, since a null result would be dereferenced
    // here.
    Grid& make(const char* resource = "grid_hall")
    {
        grids_.emplace_back(Grid::createInScene(false, grids.findOrCreate(resource), nullptr, "hero"));
        return *grids_.back();
    }
    // Loads the record on first use, so a test may call this before any grid has asked for its
    // data.
    KzGridData& data()
    {
        ResourceEntry<KzGridData>& entry = grids.findOrCreate("grid_hall").entry();
        if (!entry.data()) {
            EXPECT_TRUE(entry.loadHeader(nullptr));
        }
        return *entry.data();
    }
    static Vector3 centre(int32_t column, int32_t row) { return {float(column) + 0.5f, 0.0f, float(row) + 0.5f}; }
    // A route along row 1 from column 0 over `cells` cells, ending facing +x.
    Grid& route(int32_t cells)
    {
        Grid& grid = make();
        EXPECT_TRUE(grid.findPath(grid.cellAt(centre(0, 1)), grid.cellAt(centre(cells - 1, 1)), 50.0f));
        EXPECT_EQ(grid.pathCells().size(), size_t(cells));
        Pose end;
        end.translation = centre(cells - 1, 1);
        grid.setEndPose(end);
        return grid;
    }
    size_t count(const std::string& text) const
    {
        const auto all = logTexts();
        return size_t(std::count(all.begin(), all.end(), text));
    }

    // Later members refer to earlier ones: the context to the clocks and session, the manager to
    // the context. Keep this order, which also destroys the grids before the manager.
    IniFile config;
    TimeManager clocks;
    RecordingSession session;
    ResourceContext context{db, clocks, session};
    PathGridDataManager grids{context};
    std::vector<std::unique_ptr<Grid>> grids_;
};

TEST_F(GridObjectTest, MissingGridFailsEveryQueryWithItsMessage)
{
    EXPECT_EQ(Grid::createInScene(false, grids.findOrCreate("grid_none"), nullptr, "hero"), nullptr)
        << "no file: no grid";
    // Creation succeeds here because the file is not yet loaded; the first query finds out that it
    // is broken. Once that is known, creating another grid from the same record gives null, as the
    // end of the test shows.
    Grid& grid = make("grid_cut");
    EXPECT_EQ(grid.cellAt({}), 0u);
    EXPECT_EQ(grid.cellNear({}, {}), 0u);
    EXPECT_FALSE(grid.findPath(1, 2, 50.0f));
    Vector3 out{9.0f, 9.0f, 9.0f};
    grid.cellPosition(0x00010001, out);
    EXPECT_EQ(out, (Vector3{9.0f, 9.0f, 9.0f}));
    // One message for each of the four queries, and none from the creation.
    EXPECT_EQ(count("Can't find grid [grid_cut]"), 4u);
    EXPECT_EQ(Grid::createInScene(false, grids.findOrCreate("grid_cut"), nullptr, "other"), nullptr)
        << "a record whose load failed makes no grid";
}

TEST_F(GridObjectTest, SettingsComeFromThePathfindSectionWithSoundValues)
{
    struct Case {
        const char* key;
        const char* value;
        int32_t PathFindSettings::*field;
        int32_t expected;
        bool warned;
    };
    // A value out of range gives the default and one warning. Zero is refused for path_details but
    // valid for path_obtacles_lookup, where an empty string also counts as 0 without a warning.
    for (const Case& c : {Case{"path_details", "0", &PathFindSettings::details, 5, true},
                          Case{"path_details", "7", &PathFindSettings::details, 7, false},
                          Case{"path_weight_length", "-2", &PathFindSettings::weightLength, 5, true},
                          Case{"path_lock_lookup", "-1", &PathFindSettings::lockLookup, 3, true},
                          Case{"path_obtacles_lookup", "0", &PathFindSettings::obstaclesLookup, 0, false},
                          Case{"path_obtacles_lookup", "", &PathFindSettings::obstaclesLookup, 0, false},
                          Case{"path_head_lookup", "20", &PathFindSettings::headLookup, 20, false}}) {
        // A new file per case keeps the key of one case from leaking into the next.
        IniFile fresh;
        fresh.category("pathfind").variable(c.key).setString(c.value);
        setPathFindConfig(&fresh);
        const size_t before = logTexts().size();
        const PathFindSettings s = readPathFindSettings();
        EXPECT_EQ(s.*c.field, c.expected) << c.key << "=" << c.value;
        EXPECT_EQ(logTexts().size(), before + (c.warned ? 1u : 0u)) << c.key << "=" << c.value;
    }
    // The last case's file is gone with its loop body, so the fixture's own has to be set again
    // before make() creates a grid.
    setPathFindConfig(&config);
    const PathFindSettings s = make().settings();
    EXPECT_EQ(s.details, 5);
    EXPECT_EQ(s.weightCoeff, 0.97f);
    EXPECT_EQ(s.eyeLookup, 5);
    EXPECT_EQ(s.headLookup, 15);
}

TEST_F(GridObjectTest, CharacterKeepsItsCellUpToTwoAboveTheFloor)
{
    Grid& grid = make();
    const uint32_t under = data().cellAt(centre(3, 3), true, -1.0f);
    ASSERT_NE(under, 0u);
    EXPECT_EQ(grid.cellAt({3.5f, 1.9f, 3.5f}), under);
    EXPECT_NE(grid.cellAt({3.5f, 2.1f, 3.5f}), 0u) << "the nearest walkable cell within 3.0 decides";
    // x = -1.5 is lattice column -2, in the second ring from column 0, and a range of 3.0 covers
    // rings 0 to 2. The next point, at -3.5, is column -4 and out of reach.
    EXPECT_NE(grid.cellAt({-1.5f, 0.5f, 3.5f}), 0u) << "off the grid by two cells";
    EXPECT_EQ(grid.cellAt({-3.5f, 0.5f, 3.5f}), 0u) << "nothing within 3.0";
}

TEST_F(GridObjectTest, TargetOffTheGridFindsACellOnTheSideOfTheStart)
{
    Grid& grid = make();
    // The target is 1.5 past the centre of the last row, and the start lies towards smaller z,
    // which selects the cell in row 7 of the same column.
    const uint32_t cell = grid.cellNear(centre(5, 3), {5.5f, 0.0f, 9.0f});
    Vector3 at;
    grid.cellPosition(cell, at);
    EXPECT_EQ(at, centre(5, 7)) << "the edge cell towards the start";
    EXPECT_NE(grid.cellNear({5.5f, 5.0f, 9.0f}, {5.5f, 0.0f, 9.0f}), 0u) << "start straight above: no side";
}

// Four cells of five points each: the kernel of 25 weights averages the dense points.
TEST_F(GridObjectTest, RouteOfFourCellsGivesTwentySmoothedPoints)
{
    Grid& grid = route(4);
    ASSERT_EQ(grid.pathPoints().size(), 4u);
    ASSERT_EQ(grid.smoothedPoints().size(), 20u);
    EXPECT_TRUE(grid.flags() & Grid::kHasPath);
    EXPECT_TRUE(grid.flags() & Grid::kSmoothed);
    std::vector<float> dense;
    // Five points per cell run from one centre to the next, 0.2 apart. Nothing follows the last
    // centre, so points 15 to 19 all stay at 3.5.
    for (int32_t i = 0; i < 20; ++i)
        dense.push_back(std::min(0.5f + float(i) / 5.0f, 3.5f));
    for (size_t i : {0u, 7u, 19u}) {
        float sum = 0.0f, total = 0.0f, w = 1.0f;
        std::vector<float> weights;
        for (int32_t k = 0; k < 25; ++k, w *= 0.97f)
            weights.push_back(w);
        // Starts at 1 because the point itself, with weight 1, is counted by the forward loop.
        // Near the ends the window is cut and the sum divided by the weights actually used: point
        // 0 has none behind it and 20 ahead, itself included.
        for (size_t k = 1; k < 25 && k <= i; ++k)
            sum += weights[k] * dense[i - k], total += weights[k];
        for (size_t k = 0; k < 25 && i + k < 20; ++k)
            sum += weights[k] * dense[i + k], total += weights[k];
        EXPECT_NEAR(grid.smoothedPoints()[i].x, sum / total, 1e-4f) << i;
        // Smoothed points lie 0.05 above the floor.
        EXPECT_NEAR(grid.smoothedPoints()[i].y, 0.05f, 1e-6f);
        EXPECT_NEAR(grid.smoothedPoints()[i].z, 1.5f, 1e-6f);
    }
    // The remaining way is counted in points: 20 points of 1.0 / 5 each make 4.0.
    EXPECT_NEAR(grid.steer(grid.smoothedPoints()[0]), 20.0f * 1.0f / 5.0f, 1e-5f);
    EXPECT_EQ(grid.progress(), 0);
    EXPECT_NEAR(grid.movement().x, 1.0f, 1e-5f);
    EXPECT_NEAR(grid.movement().z, 0.0f, 1e-5f);
}

TEST_F(GridObjectTest, ShortRouteAimsStraightAtTheEnd)
{
    Grid& grid = route(2);
    // Standing at (0.5, 0.5) with the end at (1.5, 1.5), the character has about 1.414 to go and
    // moves along the diagonal, not along the row of the route.
    const Vector3 character{0.5f, 0.0f, 0.5f};
    const float remaining = grid.steer(character);
    const Vector3 end = grid.endPose().translation;
    EXPECT_NEAR(remaining, std::hypot(end.x - character.x, end.z - character.z), 1e-5f);
    const Vector3 expected = Vector3{end.x - character.x, 0.0f, end.z - character.z} *
                             (1.0f / std::hypot(end.x - character.x, end.z - character.z));
    EXPECT_NEAR(grid.movement().x, expected.x, 1e-5f);
    EXPECT_NEAR(grid.movement().z, expected.z, 1e-5f);
}

TEST_F(GridObjectTest, EndPoseOffTheRouteMovesToItsLastPointFacingTheTarget)
{
    Grid& grid = make();
    ASSERT_TRUE(grid.findPath(grid.cellAt(centre(0, 2)), grid.cellAt(centre(4, 2)), 50.0f));
    Pose end;
    end.translation = {4.5f, 0.0f, 20.0f};
    grid.setEndPose(end);
    // The requested position is 17.5 past the last cell, so the pose is pulled back to that cell's
    // centre. Row 0 then points from there to the request, row 1 is up and row 2 is their cross
    // product, row 0 x row 1.
    EXPECT_EQ(grid.endPose().translation, centre(4, 2));
    EXPECT_EQ(grid.endPose().rotation.row[0], (Vector3{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(grid.endPose().rotation.row[1], (Vector3{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(grid.endPose().rotation.row[2], (Vector3{-1.0f, 0.0f, 0.0f}));

    Pose onRoute;
    // Column 4.4 and row 2.6 fall inside cell (4, 2). The rotation is kept untouched as well, even
    // though only its first row was turned.
    onRoute.translation = {4.4f, 0.0f, 2.6f};
    onRoute.rotation.row[0] = {0.0f, 0.0f, -1.0f};
    grid.setEndPose(onRoute);
    EXPECT_EQ(grid.endPose(), onRoute) << "a pose in the last cell stays";
}

TEST_F(GridObjectTest, BlockedCellAheadCutsTheRouteBeforeIt)
{
    IniFile lookahead;
    // The default is 0, so the lookahead has to be raised before the route is made. With 3, the
    // block two cells ahead is within reach.
    lookahead.category("pathfind").variable("path_obtacles_lookup").setInt(3);
    setPathFindConfig(&lookahead);
    Grid& grid = route(8);
    // The character stands in path cell 2.
    const Vector3 character = grid.smoothedPoints()[12];
    grid.steer(character);
    ASSERT_EQ(grid.progress() / 5, 2);
    data().setBlocked(true, std::vector<uint32_t>{grid.pathCells()[4]});
    grid.steer(character);
    // The cut goes back to the cell the character is in: free cell 3 is dropped along with blocked
    // cell 4.
    ASSERT_EQ(grid.pathCells().size(), 3u) << "cells 0 .. 2 stay";
    EXPECT_EQ(grid.endPose().translation, centre(2, 1));
    EXPECT_EQ(grid.smoothedPoints().size(), 15u);

    // A second object on the same data; the cell blocked above is not on this shorter route.
    Grid& start = route(3);
    data().setBlocked(true, std::vector<uint32_t>{start.pathCells()[1]});
    start.steer(centre(0, 1));
    // With the block directly after the first cell, nothing of the route is kept, not even the
    // character's own cell. The end pose stays, and steering then aims straight at it: 2 columns
    // and 1 row away.
    EXPECT_TRUE(start.pathCells().empty());
    EXPECT_FALSE(start.flags() & Grid::kHasPath) << "a route cut to nothing has no path";
    EXPECT_EQ(start.endPose().translation, centre(2, 1));
    EXPECT_NEAR(start.steer(centre(0, 0)), std::hypot(2.0f, 1.0f), 1e-5f);
}

TEST_F(GridObjectTest, ProgressNeverMovesBack)
{
    Grid& grid = route(10);
    std::vector<int32_t> seen;
    // After point 25 the character is put back to points 12 and 3, where progress must hold its
    // value, before moving on to 30.
    for (size_t i : {0u, 10u, 25u, 12u, 3u, 30u}) {
        grid.steer(grid.smoothedPoints()[i]);
        seen.push_back(grid.progress());
    }
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.back(), seen.front());
}

TEST_F(GridObjectTest, PushNeedsAPathAndPopAPush)
{
    Grid& idle = make();
    EXPECT_FALSE(idle.push());
    EXPECT_EQ(logTexts().back(), "Can't push invisible grid: push only at visible phase");
    EXPECT_FALSE(idle.pop());
    EXPECT_EQ(logTexts().back(), "Can't pop grid [hero]: push first");
    EXPECT_EQ(idle.parentSceneId(), 0);
    EXPECT_EQ(logTexts().back(), "Game object error [hero]: Memory broken in GameObject index access");

    Grid& walking = route(3);
    EXPECT_TRUE(walking.push());
    EXPECT_TRUE(walking.flags() & Grid::kPushed);
    EXPECT_FALSE(walking.push());
    EXPECT_EQ(logTexts().back(), "Can't push object [hero] twice");
    // Destroys the grid while it is still pushed, which has to be reported once and must still
    // release its reference. After this line walking refers to nothing and may not be used.
    grids_.pop_back();
    EXPECT_EQ(count("Grid Destructor: Object [hero] is registered: Unregister before release"), 1u);
    EXPECT_TRUE(grids.findOrCreate("grid_hall").references().empty());
}

// Name (u16 + bytes), flags, end pose (48), cells (u32 count + ids), progress, movement, head.
TEST_F(GridObjectTest, SaveStateMatchesItsLayoutAndLoadsWithoutItsRegistration)
{
    Grid& grid = route(3);
    ASSERT_TRUE(grid.push());
    grid.steer(centre(0, 1));
    MemoryStream stream;
    const int32_t written = grid.writeState(stream);
    // 102 bytes in all. With the four-letter name, the flags start at byte 6, the end pose at 10,
    // the cell count at 58, the ids at 62 and the progress at 74; the reads below rely on these
    // offsets.
    ASSERT_EQ(written, 2 + 4 + 4 + 48 + 4 + 3 * 4 + 4 + 12 + 12);
    std::vector<uint8_t> bytes(static_cast<size_t>(written));
    std::memcpy(bytes.data(), stream.data(), bytes.size());
    auto u32At = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(std::string(bytes.begin() + 2, bytes.begin() + 6), "hero");
    EXPECT_EQ(u32At(6), grid.flags());
    EXPECT_EQ(u32At(58), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(u32At(62 + 4 * i), grid.pathCells()[i]);
    EXPECT_EQ(int32_t(u32At(74)), grid.progress());

    // Created without a name, because readState supplies it.
    Grid& loaded = *grids_.emplace_back(Grid::createInScene(true, grids.findOrCreate("grid_hall"), nullptr, nullptr));
    stream.setPosition(0);
    ASSERT_EQ(loaded.readState(stream), written);
    EXPECT_STREQ(loaded.displayName(), "hero");
    // The registration is a tie to the running scene and is not restored, so the pushed flag is
    // dropped on loading.
    EXPECT_EQ(loaded.flags(), grid.flags() & ~Grid::kPushed);
    EXPECT_EQ(loaded.endPose(), grid.endPose());
    EXPECT_EQ(loaded.pathCells(), grid.pathCells());
    EXPECT_TRUE(loaded.smoothedPoints().empty());
    loaded.steer(centre(0, 1));
    EXPECT_EQ(loaded.smoothedPoints(), grid.smoothedPoints()) << "points are rebuilt on the next step";
    EXPECT_TRUE(grid.pop());

    // Ends at nothing, inside the name, inside the cell count and one byte short of the end.
    for (size_t cut : {size_t(0), size_t(5), size_t(60), bytes.size() - 1}) {
        MemoryStream part(bytes.data(), int32_t(cut));
        EXPECT_LT(loaded.readState(part), 0) << cut;
    }
    std::vector<uint8_t> longName = bytes;
    // Claims a name of 128 bytes where only 100 bytes follow.
    longName[0] = 128;
    MemoryStream refused(longName.data(), int32_t(longName.size()));
    EXPECT_LT(loaded.readState(refused), 0);
    std::vector<uint8_t> hugeCount = bytes;
    // Byte 61 is the top byte of the little-endian count, which turns 3 into 0x40000003; such a
    // count has to be refused, not allocated.
    hugeCount[61] = 0x40;
    MemoryStream tooMany(hugeCount.data(), int32_t(hugeCount.size()));
    EXPECT_LT(loaded.readState(tooMany), 0);
}

TEST_F(GridObjectTest, SavedCellsNamingNoCellEndTheRouteThere)
{
    Grid& grid = route(4);
    MemoryStream stream;
    grid.writeState(stream);
    std::vector<uint8_t> bytes(size_t(stream.size()));
    std::memcpy(bytes.data(), stream.data(), bytes.size());
    const uint32_t nowhere = 0x7FFF7FFF;
    // Overwrites the third id: the ids start at byte 62 and take 4 bytes each. Neither half is
    // zero, but the 12 x 8 grid has no such cell.
    std::memcpy(bytes.data() + 62 + 8, &nowhere, 4);
    Grid& loaded = *grids_.emplace_back(Grid::createInScene(true, grids.findOrCreate("grid_hall"), nullptr, nullptr));
    MemoryStream in(bytes.data(), int32_t(bytes.size()));
    // Loading accepts the unknown id; it is buildPathPoints that ends the route in front of it,
    // leaving 2 cells and 2 * 5 = 10 points.
    ASSERT_GT(loaded.readState(in), 0);
    EXPECT_TRUE(loaded.buildPathPoints());
    EXPECT_EQ(loaded.pathCells().size(), 2u);
    EXPECT_EQ(loaded.smoothedPoints().size(), 10u);
}

} // namespace
} // namespace qm::test
