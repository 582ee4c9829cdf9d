#include <cstring>

#include <gtest/gtest.h>

#include "RecordingFixture.h"
#include "TextureTestFiles.h"
#include "platform/gfx/texture/TextureLoader.h"
#include "platform/gfx/texture/TextureSaver.h"

namespace qm::gfx::test {
namespace {

class TextureLoaderTest : public RecordingFixture {
protected:
    explicit TextureLoaderTest(AdapterDescription adapter = AdapterDescription::shaderModel2Card(),
                               PresentParameters parameters = windowedParameters())
        : RecordingFixture(std::move(adapter), parameters)
    {
    }

    Ref<Texture> load(const std::vector<std::uint8_t>& data, const TextureLoadOptions& options)
    {
        Ref<Texture> t;
        EXPECT_EQ(TextureLoader::createTextureFromFileInMemoryEx(*device, formats(), data, options, nullptr, t), Result::Ok);
        return t;
    }

    FormatSupport formats() { return {&factory, 0, DeviceType::Hal, Format::X8R8G8B8}; }

    static std::uint32_t texel(Texture& t, std::uint32_t level, std::uint32_t x, std::uint32_t y)
    {
        SurfaceDesc desc;
        t.getLevelDesc(level, desc);
        LockedRect rect;
        EXPECT_EQ(t.lockRect(level, rect, nullptr, 0), Result::Ok);
        const std::uint32_t bytes = formatLayout(desc.format).blockBytes;
        std::uint32_t v = 0;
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
        EXPECT_EQ(saved, data);
    }
}

TEST_F(TextureLoaderTest, ConvertsBetweenPlainFormats)
{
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
        EXPECT_EQ(texel(*t, 0, 3, 3), c.expected);
    }
    // 16 to 32 bits widens every channel to full range.
    const ImageInfo info{2, 2, 1, 1, Format::R5G6B5, ResourceType::Texture, ImageFileFormat::Dds};
    TextureLoadOptions o;
    o.format = Format::A8R8G8B8;
    auto t = load(ddsFile(info, 1, {{0x1F, 0xF8, 0x1F, 0xF8, 0x1F, 0xF8, 0x1F, 0xF8}}), o);
    EXPECT_EQ(texel(*t, 0, 1, 1), 0xFFFF00FFu);
}

TEST_F(TextureLoaderTest, ResizesWithBoxOrPointAndGeneratesMips)
{
    // 4x1 rows of black and white columns: box averages, point keeps the first texel.
    std::vector<std::uint8_t> row = {0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255};
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 4; ++y)
        pixels.insert(pixels.end(), row.begin(), row.end());
    const ImageInfo info{4, 4, 1, 1, Format::A8R8G8B8, ResourceType::Texture, ImageFileFormat::Dds};
    const auto data = ddsFile(info, 1, {pixels});

    TextureLoadOptions box;
    box.width = box.height = 2;
    box.mipLevels = 1;
    box.filter = texfilter::Box;
    EXPECT_EQ(texel(*load(data, box), 0, 0, 0), 0xFF808080u);
    TextureLoadOptions point = box;
    point.filter = texfilter::Point;
    EXPECT_EQ(texel(*load(data, point), 0, 1, 1), 0xFF000000u);

    TextureLoadOptions chain; // defaults: file size, full chain, box mips
    auto t = load(data, chain);
    ASSERT_EQ(t->levelCount(), 3u);
    EXPECT_EQ(texel(*t, 0, 1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(texel(*t, 2, 0, 0), 0xFF808080u);
}

TEST_F(TextureLoaderTest, ColorKeyBecomesTransparentBlack)
{
    TextureLoadOptions o;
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
    for (std::uint32_t f = 0; f < 6; ++f) {
        LockedRect rect;
        ASSERT_EQ(cube->lockRect(static_cast<CubeFace>(f), 2, rect, nullptr, 0), Result::Ok);
        std::uint32_t v = 0;
        std::memcpy(&v, rect.bits, 4);
        EXPECT_EQ(v, 0xFF000010u + f);
        cube->unlockRect(static_cast<CubeFace>(f), 2);
    }
    Ref<CubeTexture> flat;
    EXPECT_EQ(TextureLoader::createCubeTextureFromFileInMemory(*device, formats(), solidArgbDds(4, 4, 1, 0), flat),
              Result::InvalidData);
}

TEST_F(TextureLoaderTest, RefusesWhatCannotBeRead)
{
    Ref<Texture> t;
    auto data = solidArgbDds(4, 4, 1, 0);
    data.resize(data.size() - 1);
    EXPECT_EQ(TextureLoader::createTextureFromFileInMemoryEx(*device, formats(), data, {}, nullptr, t), Result::InvalidData);
    // No encoder for block formats: plain pixels cannot become DXT.
    TextureLoadOptions o;
    o.format = Format::DXT1;
    EXPECT_EQ(TextureLoader::createTextureFromFileInMemoryEx(*device, formats(), solidArgbDds(4, 4, 1, 0), o, nullptr, t),
              Result::NotAvailable);
    EXPECT_FALSE(t);
}

TEST_F(FixedFunctionLoaderTest, UnsupportedFileFormatIsSubstitutedAndSizeMadePowerOfTwo)
{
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
