/*
 * Checks the grid file reader and writer against bytes laid out by hand, so that an error shared
 * by both cannot hide. The golden file is the base: it is read field by field, written back, cut
 * at each length and fed through a failing stream. Separate bodies with one bad field each must be
 * refused with -1, while links that lead nowhere are accepted, counted and treated as absent.
 */
#include <gtest/gtest.h>

#include "GridBytes.h"
#include "GridFixtures.h"
#include "core/stream/MemoryStream.h"
#include "support/LogCapture.h"

#include <cmath>
#include <limits>

namespace qm::test {
namespace {

// A file laid out by hand from the format's table: two rows (two cells, then one),
// first row -3, three trailing values.
GridBytes goldenFile()
{
    GridBytes b;
    b.modelHeader(0x11223344u, 0x40);
    // 0xFFFD is first row -3 as a signed 16-bit value, followed by height offset, height scale,
    // cell size and the row count; 0xFFF8 among the trailing values is -8 in the same way.
    b.u16(0xFFFD).f32(1.5f).f32(10.0f).f32(0.5f).u32(2);
    b.u32(2).cell(4, 0x8123, -1, 0, 0x01, 0xAB).cell(5, 0x0042, -1, -1, 0x10, 0x00);
    b.u32(1).cell(4, 0x7FFF, 0, -1, 0x00, 0x7E);
    b.u16(7).u16(0xFFF8).u16(9);
    return b;
}

std::vector<uint8_t> contentOf(MemoryStream& stream)
{
    return std::vector<uint8_t>(stream.data(), stream.data() + stream.size());
}

// Returns what readFile returns: the number of bytes consumed on success, a negative value on
// failure. The stream covers exactly these bytes, so a count that runs past them cannot be
// satisfied.
int32_t readBytes(KzGridData& grid, const std::vector<uint8_t>& bytes)
{
    MemoryStream in(static_cast<const void*>(bytes.data()), int32_t(bytes.size()));
    return grid.readFile(in);
}

TEST(GridFormat, GoldenFileReadsFieldByFieldAndWritesBackTheSameBytes)
{
    const GridBytes file = goldenFile();
    KzGridData grid;
    // A value other than 2000 is set first, so that the check further down proves that reading
    // resets the limit.
    grid.setSearchLimit(5);
    ASSERT_EQ(readBytes(grid, file.bytes), int32_t(file.bytes.size()));
    EXPECT_EQ(grid.lattice().firstRow, -3);
    EXPECT_EQ(grid.lattice().heightOffset, 1.5f);
    EXPECT_EQ(grid.lattice().heightScale, 10.0f);
    EXPECT_EQ(grid.cellSize(), 0.5f);
    EXPECT_EQ(grid.lattice().extra, (std::array<int16_t, 3>{7, -8, 9}));
    EXPECT_EQ(grid.searchLimit(), 2000);
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.rowSize(0), 2);
    EXPECT_EQ(grid.rowSize(1), 1);
    EXPECT_EQ(*grid.cell(makeCellId(0, 0)), (GridCell{4, 0x8123, -1, 0, 0x01, 0xAB}));
    EXPECT_EQ(*grid.cell(makeCellId(0, 1)), (GridCell{5, 0x0042, -1, -1, 0x10, 0x00}));
    EXPECT_EQ(*grid.cell(makeCellId(1, 0)), (GridCell{4, 0x7FFF, 0, -1, 0x00, 0x7E}));
    EXPECT_EQ(grid.modelHeader().word, 0x11223344u);
    // The last of the 48 block bytes, which shows that the block was taken whole and in order.
    EXPECT_EQ(grid.modelHeader().transform[47], 0x40 + 47);

    MemoryStream out;
    ASSERT_EQ(grid.writeFile(out), int32_t(file.bytes.size()));
    EXPECT_EQ(contentOf(out), file.bytes);
}

// Grids have no comparison here, so the second write stands in for one: equal bytes mean that
// nothing the format stores was lost on the way.
TEST(GridFormat, BuiltGridSurvivesWriteThenRead)
{
    KzGridData grid, again;
    buildRandomGrid(grid, 99, 12, 9, true);
    MemoryStream out;
    ASSERT_GT(grid.writeFile(out), 0);
    const std::vector<uint8_t> first = contentOf(out);
    ASSERT_EQ(readBytes(again, first), int32_t(first.size()));
    MemoryStream second;
    again.writeFile(second);
    EXPECT_EQ(contentOf(second), first);
    EXPECT_EQ(again.cellCount(), grid.cellCount());
}

// Every cut of the file, and fields a hostile file could use against the readers.
TEST(GridFormat, TruncatedAndHostileFilesAreRefused)
{
    const std::vector<uint8_t> whole = goldenFile().bytes;
    for (size_t n = 0; n < whole.size(); ++n) {
        KzGridData grid;
        EXPECT_EQ(readBytes(grid, std::vector<uint8_t>(whole.begin(), whole.begin() + long(n))), -1) << n;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        GridBytes body;
    };
    // Gives a valid header and lattice up to the row count. Each case then appends zero rows and
    // three trailing values, or a bad count, so that the named field is the reason for the
    // refusal.
    const auto lattice = [](float offset, float scale, float size) {
        GridBytes b;
        b.modelHeader(0, 0).u16(0).f32(offset).f32(scale).f32(size);
        return b;
    };
    std::vector<Case> cases = {
        {"cell size 0", lattice(0, 1, 0.0f).u32(0).u16(0).u16(0).u16(0)},
        {"negative cell size", lattice(0, 1, -1.0f).u32(0).u16(0).u16(0).u16(0)},
        {"cell size NaN", lattice(0, 1, nan).u32(0).u16(0).u16(0).u16(0)},
        {"cell size infinite", lattice(0, 1, inf).u32(0).u16(0).u16(0).u16(0)},
        {"offset NaN", lattice(nan, 1, 1).u32(0).u16(0).u16(0).u16(0)},
        {"scale infinite", lattice(0, inf, 1).u32(0).u16(0).u16(0).u16(0)},
        {"row count beyond the bytes", lattice(0, 1, 1).u32(0x40000000u).u32(0)},
        {"32768 rows", lattice(0, 1, 1).u32(32768)},
        {"cell count beyond the bytes", lattice(0, 1, 1).u32(1).u32(3).cell(0, 0, -1, -1, 0, 0)},
        {"wrong magic", GridBytes().u32(0xFA840098u).u32(2)},
        {"model kind 0", GridBytes().u32(0xFA840097u).u32(0)},
        {"cell size below 1 mm", lattice(0, 1, 0.0009f).u32(0).u16(0).u16(0).u16(0)},
        {"cell size beyond 1 km", lattice(0, 1, 1.0e30f).u32(0).u16(0).u16(0).u16(0)},
        {"offset beyond 1e6", lattice(-1.0e30f, 1, 1).u32(0).u16(0).u16(0).u16(0)},
        {"scale beyond 1e6", lattice(0, 3.0e38f, 1).u32(0).u16(0).u16(0).u16(0)},
    };
    // 32768 empty rows would fit: the count alone is refused.
    for (int i = 0; i < 32768; ++i)
        cases[7].body.u32(0);
    // The trailing values complete the file, so a shortage of bytes cannot be what refuses it.
    // Index 7 is the "32768 rows" entry: a case inserted before it shifts this index.
    cases[7].body.u16(0).u16(0).u16(0);
    for (const Case& c : cases) {
        KzGridData grid;
        EXPECT_EQ(readBytes(grid, c.body.bytes), -1) << c.what;
    }
}

// A device whose reads fail with their own error code from a given byte on.
class FailingReadStream : public MemoryStream {
public:
    FailingReadStream(const std::vector<uint8_t>& bytes, int32_t failFrom, int32_t error)
        : MemoryStream(static_cast<const void*>(bytes.data()), int32_t(bytes.size())), failFrom_(failFrom),
          error_(error)
    {
    }
    // Fails a read that would pass failFrom_ before any byte is consumed; one that ends exactly
    // there still succeeds. With failFrom_ 8, bytes 0 to 7 can be read and any read touching byte
    // 8 returns the error.
    int32_t read(void* destination, int32_t length) override
    {
        return tell() + length > failFrom_ ? error_ : MemoryStream::read(destination, length);
    }

private:
    int32_t failFrom_, error_;
};

TEST(GridFormat, AFailingReadEndsTheReadWithItsOwnResult)
{
    const std::vector<uint8_t> whole = goldenFile().bytes;
    // The points fall at the first byte, inside the model header, just after it (60), at the cell
    // size (70), inside the first row's cell count (80) and at the last byte. The error -7 differs
    // from the -1 of a refused file, so a reader that replaced the code would show.
    for (int32_t at : {0, 8, 60, 70, 80, int32_t(whole.size()) - 1}) {
        KzGridData grid;
        FailingReadStream in(whole, at, -7);
        EXPECT_EQ(grid.readFile(in), -7) << at;
    }
}

// Links and side distances that leave their rows name no neighbour; the loader warns once.
TEST(GridFormat, LinksOutsideTheirRowsCountAsAbsent)
{
    GridBytes b;
    b.modelHeader(0, 0).u16(0).f32(0).f32(10).f32(1).u32(2);
    b.u32(2).cell(0, 0, 5, 7, 0x0F, 0).cell(1, 0, -1, 0, 0x30, 0); // next link 7, right 15, left 3
    b.u32(1).cell(0, 0, 2, 4, 0x00, 0);                            // previous link 2, next row missing
    b.u16(0).u16(0).u16(0);
    KzGridData grid;
    ASSERT_GT(readBytes(grid, b.bytes), 0);
    // The sixth, besides the five noted beside the cells, is previous link 5 of cell (0, 0), since
    // the first row has no row before it.
    EXPECT_EQ(grid.brokenLinks(), 6);
    EXPECT_EQ(grid.neighbourNextRow(makeCellId(0, 0)), 0u);
    EXPECT_EQ(grid.neighbourRight(makeCellId(0, 0)), 0u);
    EXPECT_EQ(grid.neighbourLeft(makeCellId(0, 1)), 0u);
    EXPECT_EQ(grid.neighbourNextRow(makeCellId(0, 1)), makeCellId(1, 0));
    EXPECT_EQ(grid.neighbourPreviousRow(makeCellId(1, 0)), 0u);
    std::vector<uint32_t> route;
    // No way out of (0, 0) is usable, yet the search has to come back with 1 and not follow a link
    // out of the rows.
    EXPECT_EQ(grid.findPath(makeCellId(0, 0), makeCellId(1, 0), route, 0.0f), 1);
}

} // namespace
} // namespace qm::test
