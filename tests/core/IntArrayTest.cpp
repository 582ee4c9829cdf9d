/*
 * Checks the binary form of an integer list, a 4-byte count followed by 4 bytes per value, and a
 * lookup table for hexadecimal digits. The list tests cover round trips and failures at both ends.
 */
#include "core/stream/MemoryStream.h"
#include "core/util/HexDigits.h"
#include "core/util/IntArray.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(IntArray, WritesCountAndValues)
{
    MemoryStream stream;
    // An empty list is just its count; two values take 4 + 2 * 4 = 12 bytes.
    EXPECT_EQ(writeIntArray(stream, {}), 4);
    EXPECT_EQ(writeIntArray(stream, {7, -1}), 12);
    stream.setPosition(0);
    // Starts filled to show that reading replaces the old content.
    IdList values{9};
    ASSERT_TRUE(readIntArray(stream, values));
    EXPECT_TRUE(values.empty());
    ASSERT_TRUE(readIntArray(stream, values));
    EXPECT_EQ(values, (IdList{7, -1}));
}

TEST(IntArray, CountBeyondTheDataFails)
{
    // The count is little-endian 0x0fffffff, yet a single value follows.
    const uint8_t bytes[] = {0xff, 0xff, 0xff, 0x0f, 1, 0, 0, 0};
    MemoryStream stream(bytes, sizeof bytes);
    IdList values{1};
    EXPECT_FALSE(readIntArray(stream, values));
    EXPECT_TRUE(values.empty());
}

TEST(IntArray, WriteFailureIsNegative)
{
    // Room for the count and half a value, where 12 bytes are needed.
    uint8_t small[6] = {};
    MemoryStream fixed(small, sizeof small); // not owned: cannot grow
    EXPECT_LT(writeIntArray(fixed, {1, 2}), 0);
}

TEST(HexDigits, OnlyDigitsAndUpperCaseLetters)
{
    EXPECT_EQ(kHexDigitValues['0'], 0);
    EXPECT_EQ(kHexDigitValues['9'], 9);
    EXPECT_EQ(kHexDigitValues['A'], 10);
    EXPECT_EQ(kHexDigitValues['F'], 15);
    // Other characters also map to 0, so the table alone cannot tell them from the digit 0.
    for (int c : {int('a'), int('f'), int('G'), int(' '), 0, 0xff})
        EXPECT_EQ(kHexDigitValues[size_t(c)], 0) << c;
}

} // namespace
} // namespace qm
