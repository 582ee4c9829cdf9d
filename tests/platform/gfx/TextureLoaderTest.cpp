/*
 * Loads small image files built in memory through TextureLoader on a recording device, then
 * compares the texels of the resulting textures with values worked out by hand or by a second
 * path. A typical test builds a DDS or TGA file with the helpers of TextureTestFiles.h, fills in a
 * TextureLoadOptions, calls load() and reads single texels back with texel(). Tests that need the
 * result code, the ImageInfo or a refusal call the loader directly. The fixture chooses the
 * simulated card, so the loader runs both with shader model 2 abilities and with fixed-function
 * limits.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "RecordingFixture.h"
#include "TextureTestFiles.h"
#include "platform/gfx/recording/RecordingTexture.h"
#include "platform/gfx/texture/DxtDecoder.h"
#include "platform/gfx/texture/TextureLoader.h"
#include "platform/gfx/texture/TextureSaver.h"

namespace qm::gfx::test {
namespace {

// The card and present parameters are defaulted arguments so that a derived fixture can run the
// same helpers on another card.
class TextureLoaderTest : public RecordingFixture {
protected:
    explicit TextureLoaderTest(AdapterDescription adapter = AdapterDescription::shaderModel2Card(),
                               PresentParameters parameters = windowedParameters())
        : RecordingFixture(std::move(adapter), parameters)
    {
    }

    // A failed load is only recorded by EXPECT, since gtest's ASSERT macros cannot be used in a
    // function that returns a value. The caller gets t either way and can test it with ASSERT_TRUE
    // before dereferencing it.
    Ref<Texture> load(const std::vector<std::uint8_t>& data, const TextureLoadOptions& options)
    {
        Ref<Texture> t;
        EXPECT_EQ(TextureLoader::createTextureFromFileInMemoryEx(*device, formats(), data, options, nullptr, t), Result::Ok);
        return t;
    }

    FormatSupport formats() { return {&factory, 0, DeviceType::Hal, Format::X8R8G8B8}; }

    // Returns the raw texel in the level's own format, not converted to ARGB: a 16-bit texel fills
    // the low two bytes of the zeroed v and the upper two stay 0. It suits only formats with one
    // texel per block and at most 4 bytes, because x counts blocks and v holds 4 bytes.
    static std::uint32_t texel(Texture& t, std::uint32_t level, std::uint32_t x, std::uint32_t y)
    {
        SurfaceDesc desc;
        t.getLevelDesc(level, desc);
        LockedRect rect;
        EXPECT_EQ(t.lockRect(level, rect, nullptr, 0), Result::Ok);
        const std::uint32_t bytes = formatLayout(desc.format).blockBytes;
        std::uint32_t v = 0;
        // Rows are stepped by the pitch, which may be larger than the width times the texel size.
        std::memcpy(&v, static_cast<std::uint8_t*>(rect.bits) + y * rect.pitch + x * bytes, bytes);
        t.unlockRect(level);
        return v;
    }
};

class FixedFunctionLoaderTest : public TextureLoaderTest {
protected:
    FixedFunctionLoaderTest() : TextureLoaderTest(AdapterDescription::fixedFunctionCard(), fixedFunctionParameters()) {}
};

TEST_F(TextureLoaderTest, FileLevelsRoundTripThroughTheDdsSaver)
{
    for (Format f : {Format::A8R8G8B8, Format::R5G6B5, Format::A8L8, Format::DXT1, Format::DXT5}) {
        SCOPED_TRACE(formatName(f));
        // Four levels of a 16x8 image are 16x8, 8x4, 4x2 and 2x1. The full chain would have a
        // fifth, 1x1, so a count of 4 below shows that FromFile keeps the file's own number of
        // levels.
        const ImageInfo info{16, 8, 1, 4, f, ResourceType::Texture, ImageFileFormat::Dds};
        const auto data = ddsFile(info, 1, patternLevels(f, 16, 8, 4, 1));
        TextureLoadOptions o;
        o.mipLevels = texdefault::FromFile;
        ImageInfo source;
        Ref<Texture> t;
        ASSERT_EQ(TextureLoader::createTextureFromFileInMemoryEx(*device, formats(), data, o, &source, t), Result::Ok);
        EXPECT_EQ(t->levelCount(), 4u);
        EXPECT_EQ(source.format, f);
        std::vector<std::uint8_t> saved;
        ASSERT_EQ(TextureSaver::saveTextureToFileInMemory(*device, *t, ImageFileFormat::Dds, saved), Result::Ok);
        // Equality of the whole file covers the header and every level, so a load or save that
        // re-encoded the DXT blocks or reordered levels would show here.
        EXPECT_EQ(saved, data);
    }
}

TEST_F(TextureLoaderTest, ConvertsBetweenPlainFormats)
{
    // Expected values are the packed bits of each format. For A4R4G4B4, 0x80FF8000 gives the
    // nibbles 8, F, 8, 0, hence 0x8F80. For A1R5G5B5, opaque green is 0x8000 | 31 << 5 = 0x83E0,
    // while alpha 0 leaves the top bit clear. X8R8G8B8 is expected to hold 0 in its unused byte.
    const struct {
        Format format;
        std::uint32_t argb;
        std::uint32_t expected;
    } cases[] = {
        {Format::R5G6B5, 0xFFFF0000, 0xF800},
        {Format::A1R5G5B5, 0xFF00FF00, 0x83E0},
        {Format::A1R5G5B5, 0x000000FF, 0x001F},
        {Format::A4R4G4B4, 0x80FF8000, 0x8F80},
        {Format::X8R8G8B8, 0x11223344, 0x00223344},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(formatName(c.format));
        TextureLoadOptions o;
        o.format = c.format;
        o.mipLevels = 1;
        auto t = load(solidArgbDds(4, 4, 1, c.argb), o);
        ASSERT_TRUE(t);
        SurfaceDesc desc;
        t->getLevelDesc(0, desc);
        EXPECT_EQ(desc.format, c.format);
        // The last texel of the 4x4 level is read, so both the row and the column stepping have to
        // be right.
        EXPECT_EQ(texel(*t, 0, 3, 3), c.expected);
    }
    // 16 to 32 bits widens every channel to full range.
    const ImageInfo info{2, 2, 1, 1, Format::R5G6B5, ResourceType::Texture, ImageFileFormat::Dds};
    TextureLoadOptions o;
    o.format = Format::A8R8G8B8;
    // Each byte pair 0x1F, 0xF8 is the little-endian texel 0xF81F: red 31, green 0, blue 31. The
    // 31s must become 255, not 248, and the alpha that the file lacks must become 255.
    auto t = load(ddsFile(info, 1, {{0x1F, 0xF8, 0x1F, 0xF8, 0x1F, 0xF8, 0x1F, 0xF8}}), o);
    EXPECT_EQ(texel(*t, 0, 1, 1), 0xFFFF00FFu);
}

TEST_F(TextureLoaderTest, ResizesWithBoxOrPointAndGeneratesMips)
{
    // 4x1 rows of black and white columns: box averages, point keeps the first texel.
    std::vector<std::uint8_t> row = {0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255};
    std::vector<std::uint8_t> pixels;
    // Bytes are in B, G, R, A order. All four rows are equal, so each 2x2 block holds two black
    // and two white texels.
    for (int y = 0; y < 4; ++y)
        pixels.insert(pixels.end(), row.begin(), row.end());
    const ImageInfo info{4, 4, 1, 1, Format::A8R8G8B8, ResourceType::Texture, ImageFileFormat::Dds};
    const auto data = ddsFile(info, 1, {pixels});

    TextureLoadOptions box;
    box.width = box.height = 2;
    box.mipLevels = 1;
    box.filter = texfilter::Box;
    // The mean of a block is (0 + 255 + 0 + 255) / 4 = 127.5, which has to round up to 0x80.
    EXPECT_EQ(texel(*load(data, box), 0, 0, 0), 0xFF808080u);
    TextureLoadOptions point = box;
    point.filter = texfilter::Point;
    // Target texel (1, 1) covers source columns 2 and 3; point sampling takes column 2, which is
    // black.
    EXPECT_EQ(texel(*load(data, point), 0, 1, 1), 0xFF000000u);

    TextureLoadOptions chain; // defaults: file size, full chain, box mips
    auto t = load(data, chain);
    ASSERT_EQ(t->levelCount(), 3u);
    // Level 0 has the file's size and must stay unfiltered, so column 1 is still pure white. The
    // chain is 4x4, 2x2, 1x1, and averaging the grey of level 1 again leaves 0x80 at level 2.
    EXPECT_EQ(texel(*t, 0, 1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(texel(*t, 2, 0, 0), 0xFF808080u);
}

TEST_F(TextureLoaderTest, ColorKeyBecomesTransparentBlack)
{
    TextureLoadOptions o;
    // The key equals the file's fill colour in all four channels, alpha included, and a matching
    // texel must lose its colour as well as its alpha.
    o.colorKey = 0xFFFF00FF;
    o.mipLevels = 1;
    EXPECT_EQ(texel(*load(solidArgbDds(2, 2, 1, 0xFFFF00FF), o), 0, 0, 0), 0u);
}

TEST_F(TextureLoaderTest, CubeFacesLoadInOrder)
{
    Ref<CubeTexture> cube;
    ASSERT_EQ(TextureLoader::createCubeTextureFromFileInMemory(*device, formats(), solidArgbDds(4, 4, 3, 0xFF000010, 6), cube),
              Result::Ok);
    EXPECT_EQ(cube->levelCount(), 3u);
    // solidArgbDds adds the face number to the colour, so face 3 must read 0xFF000013. Reading the
    // 1x1 level 2, the last of each face, also catches a loader that walks the file level by level
    // instead of face by face.
    for (std::uint32_t f = 0; f < 6; ++f) {
        LockedRect rect;
        ASSERT_EQ(cube->lockRect(static_cast<CubeFace>(f), 2, rect, nullptr, 0), Result::Ok);
        std::uint32_t v = 0;
        std::memcpy(&v, rect.bits, 4);
        EXPECT_EQ(v, 0xFF000010u + f);
        cube->unlockRect(static_cast<CubeFace>(f), 2);
    }
    // A file with a single face is a valid 2D texture but cannot fill a cube.
    Ref<CubeTexture> flat;
    EXPECT_EQ(TextureLoader::createCubeTextureFromFileInMemory(*device, formats(), solidArgbDds(4, 4, 1, 0), flat),
              Result::InvalidData);
}

TEST_F(TextureLoaderTest, RefusesWhatCannotBeRead)
{
    // The same reference is passed to each failing load, and the check at the end shows that none
    // of them put a texture into it.
    Ref<Texture> t;
    auto data = solidArgbDds(4, 4, 1, 0);
    // One missing byte at the end leaves the last texel incomplete.
    data.resize(data.size() - 1);
    EXPECT_EQ(TextureLoader::createTextureFromFileInMemoryEx(*device, formats(), data, {}, nullptr, t), Result::InvalidData);
    // A TGA whose run-length packets stop short, and one of 16 bits.
    auto tga = tgaFile(2, 2, 32, {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF}, true, true);
    // The file has 18 header bytes and two packets of 1 + 8 bytes, 36 in all. Cutting 3 leaves the
    // final pixel with one byte of four.
    tga.resize(tga.size() - 3);
    EXPECT_EQ(TextureLoader::createTextureFromFileInMemoryEx(*device, formats(), tga, {}, nullptr, t), Result::InvalidData);
    auto sixteen = tgaFile(1, 1, 32, {0}, false, true);
    // Byte 16 of the header is the bits per pixel. The query for image info must already refuse
    // this depth, before any pixels are decoded.
    sixteen[16] = 16;
    ImageInfo info;
    EXPECT_EQ(TextureLoader::getImageInfoFromFileInMemory(sixteen, info), Result::InvalidData);
    EXPECT_FALSE(t);
}

TEST_F(TextureLoaderTest, TgaFilesLoadInEitherRowOrderAndEncoding)
{
    // Four different colours make a swapped row or column visible, and the alphas 0x80 and 0x40
    // show whether alpha survives.
    const std::vector<std::uint32_t> pixels = {0xFFFF0000, 0x8000FF00, 0xFF0000FF, 0x40FFFFFF}; // 2x2, top row first
    for (bool topDown : {false, true})
        for (bool runLength : {false, true})
            for (std::uint32_t bits : {24u, 32u}) {
                SCOPED_TRACE(std::to_string(bits) + (topDown ? " top-down" : " bottom-up") + (runLength ? " rle" : ""));
                const auto data = tgaFile(2, 2, bits, pixels, topDown, runLength);
                ImageInfo info;
                ASSERT_EQ(TextureLoader::getImageInfoFromFileInMemory(data, info), Result::Ok);
                EXPECT_EQ(info.imageFileFormat, ImageFileFormat::Tga);
                EXPECT_EQ(info.format, bits == 32 ? Format::A8R8G8B8 : Format::R8G8B8);
                TextureLoadOptions o;
                o.mipLevels = 1;
                o.format = Format::A8R8G8B8;
                auto t = load(data, o);
                ASSERT_TRUE(t);
                for (std::uint32_t i = 0; i < 4; ++i) {
                    // A 24-bit file stores no alpha, so 0x8000FF00 comes back as 0xFF00FF00; a
                    // 32-bit file returns the pixel unchanged.
                    const std::uint32_t expected = bits == 32 ? pixels[i] : (pixels[i] | 0xFF000000u);
                    EXPECT_EQ(texel(*t, 0, i % 2, i / 2), expected) << i;
                }
            }
}

TEST_F(TextureLoaderTest, TgaGoldenFileWithAnIdAndAColourMapToSkip)
{
    // Written out byte by byte so that the reader is checked against the format itself and not
    // against tgaFile(). Pixels start at 18 + 3 + 6 = 27, after the id and the colour map; missing
    // either skip would shift every colour.
    const std::vector<std::uint8_t> file = {
        3,    // 0: id length
        1,    // 1: colour map present (skipped in a true-colour file)
        2,    // 2: uncompressed true colour
        0, 0, // 3: first map entry
        2, 0, // 5: map length 2
        24,   // 7: map entry bits
        0, 0, 0, 0, // 8: origin
        2, 0, // 12: width 2
        2, 0, // 14: height 2
        24,   // 16: bits per pixel
        0,    // 17: bottom row first
        'a', 'b', 'c',                   // 18: id
        9, 9, 9, 9, 9, 9,                // 21: colour map, two 3-byte entries
        0x01, 0x02, 0x03, 0x04, 0x05, 0x06, // 27: bottom row: B G R, B G R
        0x11, 0x12, 0x13, 0x14, 0x15, 0x16, // 33: top row
    };
    TextureLoadOptions o;
    o.mipLevels = 1;
    o.format = Format::X8R8G8B8;
    auto t = load(file, o);
    ASSERT_TRUE(t);
    // The bytes 0x11, 0x12, 0x13 are blue, green, red, giving 0x131211. They come last in the file
    // but belong to the top row, y = 0. The mask drops the unused byte of X8R8G8B8.
    EXPECT_EQ(texel(*t, 0, 0, 0) & 0xFFFFFF, 0x131211u);
    EXPECT_EQ(texel(*t, 0, 1, 0) & 0xFFFFFF, 0x161514u);
    EXPECT_EQ(texel(*t, 0, 0, 1) & 0xFFFFFF, 0x030201u);
    EXPECT_EQ(texel(*t, 0, 1, 1) & 0xFFFFFF, 0x060504u);
}

TEST_F(TextureLoaderTest, CompressionRequestsEncodeDxtWithinTolerance)
{
    // A smooth 16x16 gradient (along a line in colour space) compresses to DXT and decodes back close to itself.
    std::vector<std::uint32_t> gradient;
    // Red runs from 0 to 240 and green from 0 to 135 while blue stays at 0x80; texel (15, 15) is
    // 0xFFF08780.
    for (std::uint32_t y = 0; y < 16; ++y)
        for (std::uint32_t x = 0; x < 16; ++x)
            gradient.push_back(0xFF000000u | (x * 16) << 16 | (x * 8 + y) << 8 | 0x80);
    const auto data = tgaFile(16, 16, 32, gradient, true, false);
    for (Format f : {Format::DXT1, Format::DXT5}) {
        SCOPED_TRACE(formatName(f));
        TextureLoadOptions o;
        o.mipLevels = 1;
        o.format = f;
        auto t = load(data, o);
        ASSERT_TRUE(t);
        SurfaceDesc desc;
        t->getLevelDesc(0, desc);
        ASSERT_EQ(desc.format, f);
        LockedRect rect;
        ASSERT_EQ(t->lockRect(0, rect, nullptr, 0), Result::Ok);
        std::vector<std::uint8_t> blocks;
        // A locked DXT level is addressed in rows of 4x4 blocks, so 16 texel rows are 4 block rows
        // of 4 blocks each, 32 bytes for DXT1 and 64 for DXT5. Copying them without the pitch
        // padding gives the tight array passed to the decoder.
        for (int row = 0; row < 4; ++row) {
            const auto* bits = static_cast<const std::uint8_t*>(rect.bits) + row * rect.pitch;
            blocks.insert(blocks.end(), bits, bits + 4 * (f == Format::DXT1 ? 8 : 16));
        }
        t->unlockRect(0);
        const auto decoded = DxtDecoder::decode(f, blocks, 16, 16);
        ASSERT_EQ(decoded.size(), 16u * 16 * 4);
        // The largest error of any single channel counts, not an average, so one bad block is
        // enough to fail. Decoded bytes are in B, G, R, A order, which matches shifting the ARGB
        // value by 8 * c.
        int worst = 0;
        for (std::size_t i = 0; i < gradient.size(); ++i)
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(static_cast<int>(decoded[i * 4 + c]) - static_cast<int>(gradient[i] >> (8 * c) & 0xFF)));
        EXPECT_LE(worst, 12);
    }
}

TEST_F(TextureLoaderTest, PremultipliedDxtFilesAreRead)
{
    for (Format f : {Format::DXT2, Format::DXT4}) {
        SCOPED_TRACE(formatName(f));
        const ImageInfo info{8, 8, 1, 1, f, ResourceType::Texture, ImageFileFormat::Dds};
        const auto data = ddsFile(info, 1, patternLevels(f, 8, 8, 1, 1));
        ImageInfo read;
        ASSERT_EQ(TextureLoader::getImageInfoFromFileInMemory(data, read), Result::Ok);
        EXPECT_EQ(read.format, f);
        TextureLoadOptions o;
        o.mipLevels = 1;
        o.format = Format::A8R8G8B8; // the card lacks premultiplied formats: decoded
        auto t = load(data, o);
        ASSERT_TRUE(t);
        // The expected texel comes from decoding the same blocks directly, so this checks the
        // loader's path to A8R8G8B8 and not the decoder itself.
        const auto expected = DxtDecoder::decode(f, patternLevels(f, 8, 8, 1, 1)[0], 8, 8);
        std::uint32_t first = 0;
        std::memcpy(&first, expected.data(), 4);
        EXPECT_EQ(texel(*t, 0, 0, 0), first);
    }
}

TEST_F(TextureLoaderTest, DefaultPoolLoadsKeepTheUsageAskedFor)
{
    TextureLoadOptions o;
    o.mipLevels = 1;
    o.pool = Pool::Default;
    Ref<Texture> t;
    ASSERT_EQ(TextureLoader::createTextureFromFileInMemoryEx(*device, formats(), solidArgbDds(4, 4, 1, 0xFF123456), o,
                                                             nullptr, t),
              Result::Ok);
    SurfaceDesc desc;
    t->getLevelDesc(0, desc);
    EXPECT_EQ(desc.pool, Pool::Default);
    // Usage must stay 0: the loader may not add a flag such as dynamic just to be able to fill the
    // texture.
    EXPECT_EQ(desc.usage, 0u);
    std::uint32_t v = 0;
    // A default-pool texture without dynamic usage cannot be locked in Direct3D 9, so texel() is
    // no help here and the recording texture's memory is read instead. The cast to a reference
    // throws if the texture is of another class.
    std::memcpy(&v, dynamic_cast<RecordingTexture&>(*t).levelMemory(0)->bytes().data(), 4);
    EXPECT_EQ(v, 0xFF123456u) << "filled through a system-memory copy";
}

TEST_F(FixedFunctionLoaderTest, UnsupportedFileFormatIsSubstitutedAndSizeMadePowerOfTwo)
{
    // 6x3 rounds up to 8x4, and L8 gives way to X8R8G8B8 with the grey value copied into all three
    // colours. The 18 bytes are 6 * 3 texels of one byte. Texel (7, 3) exists only after the
    // enlargement.
    const ImageInfo info{6, 3, 1, 1, Format::L8, ResourceType::Texture, ImageFileFormat::Dds};
    const std::vector<std::uint8_t> grey(18, 0x40);
    TextureLoadOptions o;
    o.mipLevels = 1;
    o.filter = texfilter::Point;
    auto t = load(ddsFile(info, 1, {grey}), o);
    SurfaceDesc desc;
    t->getLevelDesc(0, desc);
    EXPECT_EQ(desc.format, Format::X8R8G8B8);
    EXPECT_EQ(desc.width, 8u);
    EXPECT_EQ(desc.height, 4u);
    EXPECT_EQ(texel(*t, 0, 7, 3) & 0xFFFFFF, 0x404040u);
}

} // namespace
} // namespace qm::gfx::test
