/*
 * Checks that a cursor over a 100-byte range inside a larger file reads and seeks within that
 * range alone. The fixture gives byte i the value i, so a byte read back tells which position it
 * came from. The tests call the static read and seek functions with a pointer to the cursor, which
 * carries the position from one call to the next.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "PackagedMovie.h"
#include "platform/movie/ffmpeg/RangeCursor.h"

namespace qm::movie {
namespace {

constexpr int kSet = 0, kCur = 1, kEnd = 2;

class RangeCursorTest : public ::testing::Test {
protected:
    RangeCursorTest() : package_(bytes())
    {
        cursor_.range = package_.range();
        cursor_.readRange = readFileRange;
    }
    static std::vector<std::uint8_t> bytes()
    {
        std::vector<std::uint8_t> out(100);
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<std::uint8_t>(i);
        return out;
    }
    std::int64_t seek(std::int64_t offset, int whence) { return RangeCursor::seek(&cursor_, offset, whence); }

    test::PackagedMovie package_;
    RangeCursor cursor_;
};

TEST_F(RangeCursorTest, ReadsOnlyTheRange)
{
    std::uint8_t buffer[64];
    ASSERT_EQ(seek(90, kSet), 90);
    // 10 of the 64 bytes asked for remain after position 90, so the read is short.
    EXPECT_EQ(RangeCursor::read(&cursor_, buffer, sizeof buffer), 10);
    EXPECT_EQ(buffer[0], 90);
    EXPECT_EQ(buffer[9], 99);
    EXPECT_LT(RangeCursor::read(&cursor_, buffer, sizeof buffer), 0); // end of the range
}

TEST_F(RangeCursorTest, SeeksWithinTheRangeOnly)
{
    EXPECT_EQ(seek(0, RangeCursor::kSizeQuery), 100);
    EXPECT_EQ(seek(40, kSet | RangeCursor::kForce), 40);
    EXPECT_EQ(seek(-10, kCur), 30);
    EXPECT_EQ(seek(-1, kEnd), 99);
    EXPECT_EQ(seek(0, kEnd), 100);
    struct Bad {
        std::int64_t offset;
        int whence;
    };
    // Position is 100 here, so INT64_MAX from kCur would overflow a plain sum and must be refused
    // before adding.
    for (const Bad& b : {Bad{-1, kSet}, Bad{101, kSet}, Bad{1, kEnd}, Bad{-101, kEnd}, Bad{INT64_MAX, kCur},
                         Bad{INT64_MIN, kCur}, Bad{INT64_MAX, kEnd}, Bad{INT64_MIN, kEnd}, Bad{0, 7}}) {
        EXPECT_LT(seek(b.offset, b.whence), 0) << b.offset << " whence " << b.whence;
        EXPECT_EQ(cursor_.position, 100) << "a refused seek leaves the position";
    }
}

} // namespace
} // namespace qm::movie
