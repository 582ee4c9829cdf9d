/*
 * Builds DDS files in memory and checks what the texture loader reports from their headers. The
 * good files cover the uncompressed and block-compressed formats and a cube. The bad ones start
 * from one good file that is cut short or has header fields overwritten at fixed byte offsets, and
 * each must give InvalidData.
 */
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "TextureTestFiles.h"
#include "platform/gfx/texture/TextureLoader.h"

namespace qm::gfx::test {
namespace {

// Six faces make a cube; any other count is described as a plain texture. The depth is always 1.
std::vector<std::uint8_t> file(Format format, std::uint32_t w, std::uint32_t h, std::uint32_t levels,
                               std::uint32_t faces = 1)
{
    const ImageInfo info{w, h, 1, levels, format, faces == 6 ? ResourceType::CubeTexture : ResourceType::Texture,
                         ImageFileFormat::Dds};
    return ddsFile(info, faces, patternLevels(format, w, h, levels, faces));
}

// Writes the lowest byte first, as DDS stores its numbers: 0x1234 becomes 34 12 00 00. The vector
// must already reach at + 3, because nothing is appended.
void putU32(std::vector<std::uint8_t>& d, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        d[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST(TextureDds, InfoOfEveryFormatWithMipChain)
{
    for (Format f : {Format::A8R8G8B8, Format::X8R8G8B8, Format::R8G8B8, Format::R5G6B5, Format::X1R5G5B5,
                     Format::A1R5G5B5, Format::A4R4G4B4, Format::L8, Format::A8, Format::A8L8, Format::DXT1,
                     Format::DXT3, Format::DXT5}) {
        SCOPED_TRACE(formatName(f));
        ImageInfo info;
        // 16x8 with five levels is the complete chain: 16x8, 8x4, 4x2, 2x1, 1x1. The block formats
        // thus also include levels smaller than one 4x4 block.
        ASSERT_EQ(TextureLoader::getImageInfoFromFileInMemory(file(f, 16, 8, 5), info), Result::Ok);
        EXPECT_EQ(info.width, 16u);
        EXPECT_EQ(info.height, 8u);
        EXPECT_EQ(info.depth, 1u);
        EXPECT_EQ(info.mipLevels, 5u);
        EXPECT_EQ(info.format, f);
        EXPECT_EQ(info.resourceType, ResourceType::Texture);
        EXPECT_EQ(info.imageFileFormat, ImageFileFormat::Dds);
    }
}

TEST(TextureDds, CubeInfo)
{
    ImageInfo info;
    ASSERT_EQ(TextureLoader::getImageInfoFromFileInMemory(file(Format::DXT5, 8, 8, 4, 6), info), Result::Ok);
    EXPECT_EQ(info.resourceType, ResourceType::CubeTexture);
    EXPECT_EQ(info.mipLevels, 4u);
    // Pins the number itself, so that reordering the enum is noticed.
    EXPECT_EQ(static_cast<std::uint32_t>(ImageFileFormat::Dds), 4u);
}

TEST(TextureDds, MalformedFilesAreRefused)
{
    using Patch = std::function<void(std::vector<std::uint8_t>&)>;
    // Offsets count from the magic, whose 4 bytes and the 124 of the header make the 128 of
    // "header only". Height is at 12, width at 16, the mip count at 28, the pixel format from 76
    // and the cube and volume flags at 112. The two mip cases differ: 16x16 has five levels at
    // most, so 6 is impossible, while 4 is possible but needs 16 bytes more than the three stored
    // levels provide.
    const struct {
        const char* what;
        Patch patch;
    } cases[] = {
        {"last level one byte short", [](auto& d) { d.pop_back(); }},
        {"header only", [](auto& d) { d.resize(128); }},
        {"truncated header", [](auto& d) { d.resize(100); }},
        {"bad magic", [](auto& d) { d[0] = 'X'; }},
        {"wrong header size", [](auto& d) { putU32(d, 4, 100); }},
        {"zero width", [](auto& d) { putU32(d, 16, 0); }},
        {"huge size with small data", [](auto& d) { putU32(d, 12, 16384); putU32(d, 16, 16384); }},
        {"oversized edge", [](auto& d) { putU32(d, 16, 0x10000000); }},
        {"more mips than the chain", [](auto& d) { putU32(d, 28, 6); }},
        {"mip count beyond the data", [](auto& d) { putU32(d, 28, 4); }},
        {"unknown four-cc", [](auto& d) { putU32(d, 80, 0x4); putU32(d, 84, 0x31495441); }},
        {"unknown masks", [](auto& d) { putU32(d, 92, 0x1234); }},
        {"pixel format size", [](auto& d) { putU32(d, 76, 24); }},
        {"volume", [](auto& d) { putU32(d, 112, 0x200000); }},
        {"partial cube", [](auto& d) { putU32(d, 112, 0x200 | 0x400); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh file for each case, so that no patch carries over to the next.
        auto data = file(Format::A8R8G8B8, 16, 16, 3);
        c.patch(data);
        ImageInfo info;
        EXPECT_EQ(TextureLoader::getImageInfoFromFileInMemory(data, info), Result::InvalidData);
    }
}

} // namespace
} // namespace qm::gfx::test
