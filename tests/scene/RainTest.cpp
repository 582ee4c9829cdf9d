/*
 * Rain map files are built byte by byte in memory, read by KzRainMapData and compared with what it
 * writes back, then damaged in chosen places to see the read refused. Further tests fill a grid by
 * hand and check which cells are drawn around a camera cell, and with how many triangles. The
 * database tests pack such bytes, or files made by the command line tools, and load an entry's
 * header before its grid data.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "SceneDataFixture.h"
#include "SceneTestBytes.h"
#include "SpoiledFloats.h"
#include "core/stream/MemoryStream.h"
#include "scene/rain/KzRainMapData.h"
#include "scene/rain/RainCells.h"
#include "scene/rain/RainMap.h"
#include "scene/rain/RainMapDataManager.h"
#include "scene/rain/RainPainter.h"
#include "support/LogCapture.h"
#include "support/ToolRun.h"

namespace qm {
namespace {

using test::Bytes;

// The ".rain" file by its table of offsets: the name, then the 364-byte setup.
Bytes rainFile(const std::string& name)
{
    // A 16-bit length precedes the name, so a setup value at table offset n lies at byte 2 + name
    // length + n. For "town" the setup starts at byte 6.
    Bytes b;
    b.u16(uint16_t(name.size())).text(name);
    b.f32(0.25f).f32(0.75f).i32(8).i32(2).i32(4);      // 0: cycle bounds, frames, columns used, columns
    b.f32(0.5f).f32(0.125f).i32(0).i32(40);            // 20: splash quad, unused, cycle scale
    b.f32(1).f32(0.5f).f32(0.25f).f32(0.125f);         // 36: splash colour
    b.f32(0.2f).f32(8).f32(15).i32(4);                 // 52: streak quad, fall, frames per second
    b.f32(0.05f).f32(0.05f).f32(0.05f).f32(2);         // 68: streak colour
    b.f32(-50).f32(-10).f32(-50).f32(50).f32(10).f32(50); // 84: user bounds
    b.fixed("drops_tex", 128).fixed("streak_tex", 128); // 108, 236
    return b;
}

// One segment record: magic, stream type, vertex count, then 40-byte vertices (heights y).
Bytes segmentBytes(uint32_t type = 16, uint32_t vertices = 1600, float y = 1.0f)
{
    // The defaults give a record the reader accepts: 12 bytes of header and 1600 * 40 bytes of
    // vertices. Tests change one argument to get a record that is refused.
    Bytes b;
    b.u32(0x89efa012u).u32(type).u32(vertices);
    for (uint32_t v = 0; v < vertices; ++v) {
        b.f32(float(v)).f32(y).f32(0); // position
        b.f32(0).f32(1).f32(0);        // normal
        b.f32(0).f32(0).f32(0).f32(0); // two texture pairs
    }
    return b;
}

// ".raindata": a 2 x 1 grid whose first cell has ground.
Bytes rainData(int32_t width = 2, int32_t height = 1, std::vector<int32_t> table = {0, -1},
               const Bytes& segment = segmentBytes())
{
    // The origin's floats lie at bytes 8, 12 and 16, where the spoiling test expects them. The
    // table's length is written apart from width and height, so a caller can make them disagree.
    Bytes b;
    b.i32(width).i32(height).f32(-10).f32(-5).f32(-10);
    b.u32(uint32_t(table.size()));
    for (int32_t cell : table)
        b.i32(cell);
    b.u32(1).append(segment);
    return b;
}

TEST(RainDataTest, GoldenFilesReadAndWriteBack)
{
    const Bytes header = rainFile("town");
    ASSERT_EQ(header.data.size(), 2u + 4u + 364u);
    MemoryStream in = header.stream();
    // The same object takes both files, with true for the header and false for the grid data. A
    // successful read or write returns its byte count, which must equal the size of the file.
    KzRainMapData rain("town");
    ASSERT_EQ(rain.read(in, true), int32_t(header.data.size()));
    EXPECT_EQ(rain.setup.splashFrames, 8);
    EXPECT_EQ(rain.setup.cycleScale, 40);
    EXPECT_EQ(rain.setup.splashColour[3], 0.125f);
    EXPECT_EQ(rain.setup.streakFramesPerSecond, 4);
    EXPECT_EQ(rain.setup.userMax[2], 50.0f);
    EXPECT_EQ(rain.setup.splashTexture, "drops_tex");
    EXPECT_EQ(rain.setup.streakTexture, "streak_tex");
    MemoryStream out;
    ASSERT_EQ(rain.write(out, true), int32_t(header.data.size()));
    EXPECT_EQ(test::bytesOf(out), header.data);

    const Bytes data = rainData();
    MemoryStream dataIn = data.stream();
    ASSERT_EQ(rain.read(dataIn, false), int32_t(data.data.size()));
    EXPECT_EQ(rain.gridWidth, 2);
    EXPECT_EQ(rain.origin.y, -5.0f);
    EXPECT_EQ(rain.cellEntry(0, 0), 0);
    EXPECT_EQ(rain.cellEntry(1, 0), -1);
    EXPECT_EQ(rain.cellEntry(2, 0), -1); // outside the grid
    ASSERT_EQ(rain.segments.size(), 1u);
    // The file holds one segment and no template, so the read itself has to make this one. It must
    // also stay out of the written file, or the bytes compared below would differ.
    ASSERT_TRUE(rain.templateSegment.stream);
    float p[3];
    rain.templateSegment.stream->get(0, VertexComponent::Position, p);
    EXPECT_EQ(p[1], -1000.0f); // the template stands at -1000
    MemoryStream dataOut;
    ASSERT_EQ(rain.write(dataOut, false), int32_t(data.data.size()));
    EXPECT_EQ(test::bytesOf(dataOut), data.data);
}

// Each float of the setup, and of the grid's origin, spoiled in turn refuses the rain map
// by name, saying which group of values was out of range.
TEST(RainDataTest, EveryFloatIsCheckedWhenRead)
{
    const Bytes header = rainFile("town");
    // Offsets count from the start of the setup. Those left out, 8, 12, 16, 28, 32 and 64, hold
    // integers.
    const std::pair<size_t, const char*> setupFloats[] = {
        {0, "cycle"}, {4, "cycle"}, {20, "splash"}, {24, "splash"}, {36, "splash"}, {40, "splash"},
        {44, "splash"}, {48, "splash"}, {52, "streak"}, {56, "streak"}, {60, "streak"}, {68, "streak"},
        {72, "streak"}, {76, "streak"}, {80, "streak"}, {84, "user bounds"}, {88, "user bounds"},
        {92, "user bounds"}, {96, "user bounds"}, {100, "user bounds"}, {104, "user bounds"},
    };
    for (const auto& [offset, what] : setupFloats) {
        for (float bad : test::kSpoilers) {
            // The 6 skips the name's length and the four letters of "town", so offset 20 is byte
            // 26. Log and rain map are new for each value, so an earlier message can't satisfy the
            // check.
            const std::vector<uint8_t> bytes = test::spoiled(header.data, 6 + offset, bad);
            MemoryStream in(static_cast<const void*>(bytes.data()), int32_t(bytes.size()));
            test::LogCapture log;
            KzRainMapData rain("town");
            EXPECT_LT(rain.read(in, true), 0) << offset;
            EXPECT_THAT(log.texts(), testing::Contains(std::string("Rain map [town]: ") + what + " out of range"));
        }
    }
    const Bytes data = rainData();
    for (size_t offset : {8, 12, 16}) {
        for (float bad : test::kSpoilers) {
            const std::vector<uint8_t> bytes = test::spoiled(data.data, offset, bad);
            MemoryStream in(static_cast<const void*>(bytes.data()), int32_t(bytes.size()));
            test::LogCapture log;
            KzRainMapData rain("town");
            EXPECT_LT(rain.read(in, false), 0) << offset;
            EXPECT_THAT(log.texts(), testing::Contains("Rain map [town]: origin out of range"));
        }
    }
}

TEST(RainDataTest, BrokenDataIsRefused)
{
    test::LogCapture log;
    struct Case {
        Bytes bytes;
        const char* message;
    };
    Bytes cut = rainData();
    cut.data.resize(cut.data.size() - 1);
    // The negative grid needs a check of its own: -1 * -2 = 2 equals the table's two entries, so
    // comparing the product alone would let it through.
    const Case cases[] = {
        {rainData(2, 2), nullptr},                                 // table shorter than the grid
        {rainData(0, 0, {}), nullptr},                             // an empty grid
        {rainData(-1, -2, {0, -1}), nullptr},                      // a negative grid matching the table
        {rainData(2, 1, {0, -1}, segmentBytes(2)), "Invalid rain map vertex stream type"},
        {rainData(2, 1, {0, -1}, segmentBytes(16, 1599)), nullptr}, // not 1600 vertices
        {cut, nullptr},
    };
    for (const Case& c : cases) {
        MemoryStream in = c.bytes.stream();
        KzRainMapData rain("town");
        EXPECT_LT(rain.read(in, false), 0);
        // A refused read must leave neither table nor segments behind, even when the bad bytes
        // come after the table, as in the cut file.
        EXPECT_TRUE(rain.segments.empty());
        EXPECT_TRUE(rain.cellTable.empty());
    }
    const std::vector<std::string> texts = log.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Invalid rain map vertex stream type"), texts.end());
}

TEST(RainDataTest, SegmentsFromHeights)
{
    KzRainMapData rain("town");
    std::array<int16_t, KzRainMapData::kDrops> heights;
    heights.fill(64); // 2 units
    const std::unique_ptr<KzMeshStream> mesh = rain.buildSegment({100, 0, 200}, heights);
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->vertexCount(), 1600u);
    for (uint32_t q : {0u, 1u, 399u}) {
        float p[4][3];
        float uv0[4][2];
        float uv1[4][2];
        for (uint32_t c = 0; c < 4; ++c) {
            mesh->get(q * 4 + c, VertexComponent::Position, p[c]);
            mesh->get(q * 4 + c, VertexComponent::TexCoord0, uv0[c]);
            mesh->get(q * 4 + c, VertexComponent::TexCoord1, uv1[c]);
        }
        // Heights come in 1/32 of a unit, so 64 becomes 2.0.
        EXPECT_EQ(p[0][1], 2.0f);
        EXPECT_EQ(p[3][0], p[0][0]); // all corners stand on the drop's point
        // The cell covers x from 100 to 110. A drop may stand up to 0.25 before the near edge but
        // must not reach the far one.
        EXPECT_GE(p[0][0], 99.75f);
        EXPECT_LT(p[0][0], 110.0f);
        EXPECT_EQ(uv0[0][0], -0.5f);
        EXPECT_EQ(uv0[3][1], 1.0f);
        EXPECT_FLOAT_EQ(uv1[2][0] - uv1[1][0], 0.25f); // one of four atlas columns
        // No header has been read, so the bounds follow from a new object's setup: the length lies
        // between 16 + 10 = 26 and 16 + 25 = 41.
        EXPECT_GE(uv1[0][1], 16.0f + 50.0f * 0.2f);    // cycle length
        EXPECT_LE(uv1[0][1], 16.0f + 50.0f * 0.5f);
    }
}

// A 7 x 7 grid with a segment in every cell but the corner (6, 6).
void fillGrid(KzRainMapData& rain)
{
    rain.gridWidth = 7;
    rain.gridHeight = 7;
    rain.origin = {0, 0, 0};
    for (int32_t i = 0; i < 49; ++i) {
        rain.cellTable.push_back(i == 48 ? -1 : i);
        rain.segments.emplace_back();
    }
    // Cells are numbered column + row * 7, so the corner is 6 + 42 = 48. Taking off its segment
    // leaves 48 of them, matching table entries 0 to 47.
    rain.segments.pop_back();
}

TEST(RainCellsTest, DropCountsFallOffWithDistance)
{
    KzRainMapData rain("town");
    fillGrid(rain);
    int32_t column = 0;
    int32_t row = 0;
    // Cells are 10 units wide, so 35 falls in the middle of column 3 and of row 3, the centre of
    // the grid.
    RainCells::cameraCell(rain, {35, 0, 35}, column, row);
    EXPECT_EQ(column, 3);
    EXPECT_EQ(row, 3);
    for (bool streak : {false, true}) {
        const std::vector<RainCellDraw> cells = RainCells::pass(rain, 3, 3, streak);
        auto at = [&](int32_t c, int32_t r) {
            for (const RainCellDraw& d : cells)
                if (d.column == c && d.row == r)
                    return &d;
            return static_cast<const RainCellDraw*>(nullptr);
        };
        ASSERT_NE(at(3, 3), nullptr);
        EXPECT_EQ(at(3, 3)->triangles, 800u) << streak; // all 400 drops
        EXPECT_EQ(at(0, 0), nullptr) << streak;         // diagonal at distance 3: weight 0
        EXPECT_EQ(at(6, 6), nullptr) << streak;
    }
    EXPECT_NEAR(RainCells::weight(3, 3, false), 0.0f, 1e-6f);
    // Distance is measured against the corner (3, 3), so one cell away is d = 1 / sqrt(18) =
    // 0.2357. Splashes fall off as (1 - d)^2, here about 0.584, and streaks as 1 - d^2, about
    // 0.944, so streaks thin out more slowly.
    EXPECT_NEAR(RainCells::weight(1, 0, false), std::pow(1.0f - 0.23570226f, 2.0f), 1e-6f);
    EXPECT_NEAR(RainCells::weight(1, 0, true), 1.0f - 0.23570226f * 0.23570226f, 1e-6f);
}

TEST(RainCellsTest, CameraOutsideTheGridDrawsOnlyTheTemplateStreaks)
{
    KzRainMapData rain("town");
    fillGrid(rain);
    EXPECT_TRUE(RainCells::pass(rain, 50, 50, false).empty());
    const std::vector<RainCellDraw> streaks = RainCells::pass(rain, 50, 50, true);
    ASSERT_FALSE(streaks.empty());
    for (const RainCellDraw& d : streaks)
        EXPECT_EQ(d.segment, -1);
}

TEST(RainCellsTest, BrokenTableEntrySkipsTheCell)
{
    test::LogCapture log;
    KzRainMapData rain("town");
    fillGrid(rain);
    // Index 3 + 3 * 7 = 24 is the camera's own cell, and 99 is past the 48 segments. The pass has
    // to log this and leave the cell out, not index beyond the segments.
    rain.cellTable[size_t(3 + 3 * 7)] = 99;
    const std::vector<RainCellDraw> cells = RainCells::pass(rain, 3, 3, false);
    for (const RainCellDraw& d : cells)
        EXPECT_FALSE(d.column == 3 && d.row == 3);
    EXPECT_EQ(log.texts().at(0), "Rain map index table is broken");
    // Seen from (0, 0), segment 23 belongs to column 2, row 3 and is within reach, while segment 4
    // belongs to column 4, row 0 and is not.
    RainCells::markVisible(rain, 0, 0);
    EXPECT_TRUE(rain.segments[0].visible);
    EXPECT_TRUE(rain.segments[size_t(3 + 3 * 7 - 1)].visible);
    EXPECT_FALSE(rain.segments[size_t(4)].visible);
}

class RainMapDatabaseTest : public test::SceneDataFixture {
protected:
    RainMapDataManager maps{db, context};
};

TEST_F(RainMapDatabaseTest, LoadsHeaderThenDataOnce)
{
    ASSERT_TRUE(build({file(".rain", "town", rainFile("town").data), file(".raindata", "town", rainData().data)}));
    ResourceEntry<KzRainMapData>& entry = maps.findOrCreate("town").entry();
    ASSERT_TRUE(entry.loadHeader(nullptr));
    // The .rain file gave the header, the .raindata file gives the grid. A second loadData fails
    // with a message and leaves the one segment as it was.
    ASSERT_TRUE(entry.loadData());
    EXPECT_EQ(entry.data()->segments.size(), 1u);
    EXPECT_FALSE(entry.loadData());
    EXPECT_TRUE(logged("Can't twice load rain data [town] data resource: Already in RAM"));
    EXPECT_EQ(entry.data()->segments.size(), 1u);
}

TEST_F(RainMapDatabaseTest, AllocateSweepSkipsUnusedAndReportsFailures)
{
    Bytes broken = rainFile("cut");
    // The whole file would be 2 + 3 + 364 = 369 bytes. At 100 it ends 95 bytes into the setup,
    // inside the user bounds, so the header read fails.
    broken.data.resize(100);
    ASSERT_TRUE(build({file(".rain", "town", rainFile("town").data), file(".rain", "cut", broken.data)}));
    maps.findOrCreate("town");
    EXPECT_TRUE(maps.allocateAll()); // nothing refers to "town": skipped
    EXPECT_FALSE(maps.findOrCreate("town").entry().has(ResourceEntryBase::HEADER_LOADED));
    RainMap rain(maps.findOrCreate("cut"));
    // The sweep takes up an entry when something refers to it. This reference makes it try "cut",
    // whose failure then becomes the result of the whole sweep.
    ASSERT_TRUE(maps.findOrCreate("cut").pushReference(rain));
    EXPECT_FALSE(maps.allocateAll());
    EXPECT_FALSE(maps.allAllocated());
    EXPECT_TRUE(logged("Fail read rain data [cut] header"));
    EXPECT_TRUE(logged("Can't allocate rain data resource [cut]"));
    // The rain map is a local that goes away before the manager, so its reference is taken back
    // first.
    maps.findOrCreate("cut").popReference(rain);
    maps.deallocateAll(); // nothing allocated: nothing happens
    EXPECT_TRUE(maps.findOrCreate("town").entry().loadHeader(nullptr));
}

TEST_F(RainMapDatabaseTest, CompileNeverWrites)
{
    ASSERT_TRUE(build({}));
    const std::string out = folder.native("town.rain");
    EXPECT_FALSE(maps.compile("nothing.xls", out.c_str(), "town", 0, 0));
    EXPECT_TRUE(logged("Stream save not possible in release exe"));
    // The refusal must come before the output is created: even an empty file left behind would
    // make this stream good.
    EXPECT_FALSE(std::ifstream(out).good());
}

} // namespace
} // namespace qm

namespace qm {
namespace {

class RainToolTest : public test::SceneDataFixture {
protected:
    RainMapDataManager maps{db, context};
};

// Rain files made by qm-mkdata and packed by qm-pack load as one rain map.
TEST_F(RainToolTest, FilesFromTheToolLoadFromPackages)
{
    test::writeText(folder, "setup.txt", "# rain\nsplash_frames 8\nstreak_texture drip\n");
    // Segments are numbered in the order of the cell lines, not of the grid: (2, 1) comes first
    // and gets segment 0, (0, 0) gets segment 1, and a cell not listed stays -1.
    test::writeText(folder, "grid.txt", "grid 3 2\norigin -15 0 -10\ncell 2 1 4.5\ncell 0 0 1\n");
    ASSERT_EQ(test::runTool(folder, "qm-mkdata", "rain setup.txt town.rain"), 0) << test::readText(folder, "out.txt");
    ASSERT_EQ(test::runTool(folder, "qm-mkdata", "raindata grid.txt town.raindata"), 0)
        << test::readText(folder, "out.txt");
    test::writeText(folder, "bad.txt", "grid 2 2\ncell 5 5 1\n");
    EXPECT_NE(test::runTool(folder, "qm-mkdata", "raindata bad.txt bad.raindata"), 0);
    // The package name fits the scene#.pak pattern in the fixture's data.txt. The database is
    // built once the package exists, since it has to find the files in it.
    test::writeText(folder, "list.txt", ".rain - town town.rain\n.raindata - town town.raindata\n");
    ASSERT_EQ(test::runTool(folder, "qm-pack", "scene000.pak list.txt"), 0) << test::readText(folder, "out.txt");
    ASSERT_TRUE(db.build());

    ResourceEntry<KzRainMapData>& entry = maps.findOrCreate("town").entry();
    ASSERT_TRUE(entry.loadHeader(nullptr));
    ASSERT_TRUE(entry.loadData());
    const KzRainMapData& rain = *entry.data();
    EXPECT_EQ(rain.setup.splashFrames, 8);
    EXPECT_EQ(rain.setup.streakTexture, "drip");
    EXPECT_EQ(rain.cellEntry(2, 1), 0);
    EXPECT_EQ(rain.cellEntry(0, 0), 1);
    EXPECT_EQ(rain.cellEntry(1, 0), -1);
    float p[3];
    rain.segments[0].stream->get(0, VertexComponent::Position, p);
    EXPECT_EQ(p[1], 4.5f);
    EXPECT_GE(p[0], 5.0f - 0.25f); // the cell at column 2 starts at x = -15 + 20
}

} // namespace
} // namespace qm
