/*
 * Pins down the stored form of a material description: a fixed block of 116 bytes followed by four
 * optional texture handles. A block built by hand with known values is read, compared field by
 * field and written back, then reused to test reset and damaged input. The last test goes through
 * the material fixture instead, because checking textures needs a package to look them up in.
 */
#include "MaterialFixture.h"
#include "core/stream/MemoryStream.h"
#include "render/material/MaterialDesc.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qm {
namespace {

// Writes the lowest byte first whatever the byte order of the host, so 26 becomes 1A 00 00 00. The
// caller must leave four bytes from the offset on; nothing is checked here.
void put32(std::vector<uint8_t>& b, size_t offset, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[offset + size_t(i)] = uint8_t(v >> (8 * i));
}

// Copies the bit pattern of the float without converting its value, so 1.0 is stored as 3F800000.
void putF(std::vector<uint8_t>& b, size_t offset, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    put32(b, offset, v);
}

// The block laid out by its table of offsets, then an empty diffuse handle, a lightmap
// handle "lm" and two empty handles.
std::vector<uint8_t> golden()
{
    std::vector<uint8_t> b(116, 0);
    put32(b, 0, 26);
    put32(b, 4, 1);
    b[8] = 0x5A;
    // The padding after each byte field holds whatever the writing tool left there.
    for (size_t at : {9u, 10u, 11u, 45u, 46u, 47u, 53u, 54u, 55u})
        b[at] = uint8_t(0xC0 + at);
    putF(b, 12, 0.25f);
    putF(b, 16, 0.5f);
    putF(b, 20, 0.75f);
    putF(b, 24, 1.0f);
    putF(b, 28, 1.5f);
    putF(b, 32, 2.0f);
    putF(b, 36, 8.0f);
    put32(b, 40, 2);
    b[44] = 1;
    putF(b, 48, 0.5f);
    b[52] = 1;
    put32(b, 56, 0xDEADBEEF);
    put32(b, 60, 1);
    put32(b, 64, 2);
    putF(b, 68, 0.04f);
    put32(b, 72, 3);
    putF(b, 76, 4.0f);
    putF(b, 80, 8.0f);
    put32(b, 84, 0x11111111);
    put32(b, 88, 0x22222222);
    put32(b, 92, 0x33333333);
    put32(b, 96, 7);
    putF(b, 100, 90.0f);
    putF(b, 104, 45.0f);
    putF(b, 108, 0.5f);
    putF(b, 112, 0.25f);
    b.push_back(0); // no diffuse
    b.push_back(1); // lightmap: type, address u, v, flag, name length, name
    // Three 32-bit values, one flag byte, a 32-bit name length and the name. The length 3 counts
    // the closing zero of "lm". The record is 20 bytes long, which brings the whole input to 116 +
    // 1 + 1 + 20 + 1 + 1 = 140 bytes.
    const uint8_t record[] = {0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 9, 3, 0, 0, 0, 'l', 'm', 0};
    b.insert(b.end(), std::begin(record), std::end(record));
    b.push_back(0);
    b.push_back(0);
    return b;
}

TEST(MaterialDescTest, TheGoldenBlockReadsFieldByFieldAndWritesBackTheSameBytes)
{
    const std::vector<uint8_t> bytes = golden();
    MemoryStream in(bytes.data(), int32_t(bytes.size()));
    MaterialDesc d;
    // A successful read returns the number of bytes used, here all 140, so nothing may be left
    // over after the last handle.
    ASSERT_EQ(d.read(in), int32_t(bytes.size()));
    EXPECT_EQ(d.kind, 26);
    EXPECT_EQ(d.colorGroup, 1);
    EXPECT_EQ(d.storedByte, 0x5A);
    EXPECT_EQ(d.envFactor, (std::array<float, 3>{0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(d.specularFactor, (std::array<float, 3>{1.0f, 1.5f, 2.0f}));
    EXPECT_EQ(d.gloss, 8.0f);
    EXPECT_EQ(d.extraPasses, 2);
    EXPECT_EQ(d.blended, 1);
    EXPECT_EQ(d.opacity, 0.5f);
    EXPECT_EQ(d.forceAlpha, 1);
    EXPECT_EQ(uint32_t(d.stored56), 0xDEADBEEFu);
    EXPECT_EQ(d.alphaTest, 1);
    EXPECT_EQ(d.specialBlending, 2);
    EXPECT_EQ(d.parallaxAmount, 0.04f);
    EXPECT_EQ(d.boneCount, 3);
    EXPECT_EQ(d.tilingA, 4.0f);
    EXPECT_EQ(d.tilingB, 8.0f);
    EXPECT_EQ(d.stored84, (std::array<uint32_t, 3>{0x11111111, 0x22222222, 0x33333333}));
    EXPECT_EQ(d.stored96, 7);
    EXPECT_EQ(d.waveAAngle, 90.0f);
    EXPECT_EQ(d.waveBAngle, 45.0f);
    EXPECT_EQ(d.waveAStrength, 0.5f);
    EXPECT_EQ(d.waveBStrength, 0.25f);
    EXPECT_FALSE(d.handles[0].used());
    ASSERT_TRUE(d.handles[1].used());
    EXPECT_STREQ(d.handles[1].name(), "lm");
    EXPECT_EQ(d.handles[1].addressU(), 3);
    EXPECT_EQ(d.handles[1].flag(), 9);
    EXPECT_FALSE(d.handles[2].used());
    EXPECT_FALSE(d.handles[3].used());

    MemoryStream out;
    ASSERT_EQ(d.write(out), int32_t(bytes.size()));
    ASSERT_EQ(out.size(), int32_t(bytes.size()));
    // Compares all the bytes, padding included, which the field checks above can't see.
    EXPECT_EQ(std::vector<uint8_t>(out.data(), out.data() + out.size()), bytes);
}

TEST(MaterialDescTest, ResetLeavesTheWavesAndTheStoredWordsAt84)
{
    const std::vector<uint8_t> bytes = golden();
    MemoryStream in(bytes.data(), int32_t(bytes.size()));
    MaterialDesc d;
    // Reading first fills the fields with values that differ from the defaults, so the checks
    // below can tell a field that was reset from one that was left alone.
    ASSERT_GT(d.read(in), 0);
    d.reset();
    EXPECT_EQ(d.kind, 3);
    EXPECT_EQ(d.colorGroup, 0);
    EXPECT_EQ(d.storedByte, 0);
    EXPECT_EQ(d.envFactor, (std::array<float, 3>{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(d.gloss, 1.0f);
    EXPECT_EQ(d.opacity, 1.0f);
    EXPECT_EQ(d.stored56, 1);
    EXPECT_EQ(d.alphaTest, 0);
    EXPECT_EQ(d.boneCount, 0);
    EXPECT_EQ(d.tilingA, 0.0f);
    EXPECT_EQ(d.stored96, 1);
    EXPECT_EQ(d.stored84, (std::array<uint32_t, 3>{0x11111111, 0x22222222, 0x33333333}));
    EXPECT_EQ(d.waveAAngle, 90.0f);
    EXPECT_EQ(d.waveBStrength, 0.25f);
}

TEST(MaterialDescTest, ShortOrBrokenInputFailsWithTheStreamResult)
{
    std::vector<uint8_t> bytes = golden();
    // The cuts fall at each kind of boundary: no input, inside the block, one byte short of its
    // end, right after it with no handle bytes, after the byte that announces the lightmap but
    // before its record, and just before the last handle byte.
    for (size_t cut : {size_t(0), size_t(50), size_t(115), size_t(116), size_t(118), bytes.size() - 1}) {
        MemoryStream in(bytes.data(), int32_t(cut));
        MaterialDesc d;
        EXPECT_LT(d.read(in), 0) << cut;
    }
    // Offset 116 holds the empty diffuse byte and 117 the lightmap's presence byte, so 118 is the
    // lowest byte of its type.
    bytes[118] = 7; // a texture type no handle has
    MemoryStream in(bytes.data(), int32_t(bytes.size()));
    MaterialDesc d;
    EXPECT_LT(d.read(in), 0);
}

class MaterialDescTextures : public test::MaterialFixture {};

TEST_F(MaterialDescTextures, MissingTexturesAreNamedBySlot)
{
    start({dds("diff")}, false);
    MaterialDesc d = desc(3, "diff", "nolightmap");
    d.handles[MaterialDesc::Terrain].init("noterrain", 0, 1, 1, 0);
    // Taken after the set-up, so that messages logged while packing and loading don't count.
    const size_t mark = logTexts().size();
    EXPECT_FALSE(d.validateTextures());
    // The diffuse texture is in the package and stays silent. The check doesn't stop at the first
    // failure: both missing slots are reported, in slot order.
    EXPECT_EQ(logSince(mark), (std::vector<std::string>{"Invalid texture [Lightmap]", "Invalid texture [Terrain]"}));
    // Handles that were never given a name don't count as missing.
    EXPECT_TRUE(desc(3, "diff").validateTextures());
}

} // namespace
} // namespace qm
