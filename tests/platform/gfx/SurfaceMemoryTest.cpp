#include "platform/gfx/SurfaceMemory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qm::gfx {
namespace {

std::uint32_t pixelAt(const SurfaceMemory& m, std::uint32_t x, std::uint32_t y)
{
    std::uint32_t v = 0;
    std::memcpy(&v, m.bytes().data() + y * m.pitch() + x * 4, 4);
    return v;
}

// A new or wholly cleared surface keeps one value and no memory; whatever looks at its
// bytes sees that value in every pixel, and a partial clear keeps what it does not cover.
TEST(SurfaceMemory, OneValueUntilItsBytesAreNeeded)
{
    SurfaceMemory m(Format::A8R8G8B8, 5, 3);
    std::uint64_t value = 1;
    EXPECT_TRUE(m.uniform(value));
    EXPECT_EQ(value, 0u);

    m.fillPixels(m.whole(), 0x11223344, 0xFFFFFFFF);
    m.fillPixels(m.whole(), 0xAA0000BB, 0xFF0000FF); // masked: alpha and blue only
    EXPECT_TRUE(m.uniform(value));
    EXPECT_EQ(value, 0xAA2233BBu);

    m.fillPixels(Rect{1, 1, 3, 2}, 0x01020304, 0xFFFFFFFF);
    EXPECT_FALSE(m.uniform(value));
    ASSERT_EQ(m.bytes().size(), 5u * 3 * 4);
    for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = 0; x < 5; ++x)
            EXPECT_EQ(pixelAt(m, x, y), y == 1 && x >= 1 && x < 3 ? 0x01020304u : 0xAA2233BBu) << x << "," << y;
}

TEST(SurfaceMemory, LockAndCopiesSeeTheValue)
{
    SurfaceMemory depth(Format::D24S8, 4, 4);
    depth.fillPixels(depth.whole(), 0xFFFFFF05, 0xFFFFFFFF);
    const SurfaceMemory copy = depth; // still one value
    std::uint64_t value = 0;
    EXPECT_TRUE(copy.uniform(value));
    LockedRect locked{};
    ASSERT_EQ(depth.lock(locked, nullptr), Result::Ok);
    std::uint32_t first = 0;
    std::memcpy(&first, static_cast<const std::uint8_t*>(locked.bits) + 3 * locked.pitch + 12, 4);
    EXPECT_EQ(first, 0xFFFFFF05u);
    EXPECT_EQ(pixelAt(copy, 2, 2), 0xFFFFFF05u);

    // A 16-bit surface cleared whole keeps only its own bits.
    SurfaceMemory small(Format::D16, 2, 1);
    small.fillPixels(small.whole(), 0x12345678, ~std::uint64_t{0});
    EXPECT_TRUE(small.uniform(value));
    EXPECT_EQ(value, 0x5678u);
    EXPECT_EQ(small.bytes(), (std::vector<std::uint8_t>{0x78, 0x56, 0x78, 0x56}));
}

} // namespace
} // namespace qm::gfx
