#include "core/stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm {
namespace {

TEST(MemoryStream, GrowsInWholeSteps)
{
    struct Case { bool doubles; int32_t length; int32_t capacity; };
    for (const Case c : {Case{false, 1, 4096}, Case{false, 4097, 8192}, Case{true, 1, 8192}, Case{true, 4097, 16384}}) {
        MemoryStream s(c.doubles);
        std::vector<uint8_t> bytes(size_t(c.length), 7);
        EXPECT_EQ(s.write(bytes.data(), c.length), c.length);
        EXPECT_EQ(s.capacity(), c.capacity) << c.doubles << " " << c.length;
    }
}

TEST(MemoryStream, PackedRoundTrip)
{
    MemoryStream content;
    std::vector<uint8_t> bytes(100);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i % 7);
    content.write(bytes.data(), 100);
    MemoryStream file;
    ASSERT_GT(content.writePacked(file, true, 9), 9);
    ASSERT_EQ(file.data()[0], 1);
    EXPECT_EQ(file.data()[5], 100);
    file.setPosition(0);
    MemoryStream back;
    ASSERT_GT(back.readPacked(file, true, 0), 0);
    ASSERT_EQ(back.size(), 100);
    EXPECT_EQ(std::vector<uint8_t>(back.data(), back.data() + 100), bytes);
}

} // namespace
} // namespace qm
