/*
 * Checks textures whose colour comes from a .jpg entry and whose alpha comes from a .png entry of
 * the same name. Each test packs small generated images, allocates the texture through a
 * TextureHandle or straight from the registry, and then reads texels back or looks at the format
 * and the log. The colour image is required, while a missing or damaged alpha image leaves the
 * texture opaque.
 */
#include "TextureFixture.h"

#include "platform/gfx/Texture.h"
#include "render/texture/DXTextureHandler.h"
#include "render/texture/TextureHandle.h"

#include <gmock/gmock.h>

#include <cstring>

namespace qm::test {
namespace {

class CompressedTextureTest : public TextureFixture {
protected:
    static image::Texels texels(uint32_t color)
    {
        image::Texels t;
        t.width = 8;
        t.height = 8;
        t.color = color;
        return t;
    }
    // Reads one texel of level 0 as a 32-bit value, stepping by the pitch because rows may be
    // padded. It suits only formats with four bytes per texel. If there is no texture or the lock
    // fails it answers 0xDEADBEEF, whose alpha 0xDE is none that the tests expect, so the failure
    // shows in the comparison.
    uint32_t texel(DXTextureHandler& h, uint32_t x, uint32_t y)
    {
        auto* texture = dynamic_cast<gfx::Texture*>(h.texture());
        gfx::LockedRect rect;
        if (!texture || gfx::failed(texture->lockRect(0, rect, nullptr, gfx::lock::ReadOnly)))
            return 0xDEADBEEF;
        uint32_t v = 0;
        std::memcpy(&v, static_cast<const uint8_t*>(rect.bits) + size_t(y) * size_t(rect.pitch) + x * 4, 4);
        texture->unlockRect(0);
        return v;
    }
};

TEST_F(CompressedTextureTest, ColourWithAlphaUncompressed)
{
    // The PNG is black with alpha 0x60, so green in the result proves that colour came from the
    // JPEG, and 0x60 that alpha came from the PNG.
    ASSERT_TRUE(package({{".jpg", "leaf", image::makeJpeg(texels(0xFF20C040), 100)},
                         {".png", "leaf", image::makePng(texels(0x60000000), true, true)}}));
    TextureHandle h;
    h.init("leaf", 0, 1, 1, 0);
    registry.allocateAll();
    ASSERT_TRUE(h.allocate(1, 0, TextureHandle::kUncompressed, false));
    DXTextureHandler* leaf = h.handler();
    EXPECT_EQ(leaf->kindId(), DXTextureHandler::kCompressedPacked);
    EXPECT_TRUE(leaf->hasAlpha());
    const uint32_t v = texel(*leaf, 3, 5);
    EXPECT_EQ(v >> 24, 0x60u);
    // JPEG is lossy, so green may be off by a few steps.
    EXPECT_NEAR(double((v >> 8) & 0xFF), 0xC0, 3);
    h.release(true);
}

TEST_F(CompressedTextureTest, TopDownRunLengthTgaUncompressedIsDecodedBeforeTheCopy)
{
    // 4 x 4, 32 bits, top-down, run-length: one run per row, 20 encoded bytes for 64 pixel bytes.
    std::vector<uint8_t> tga = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 32, 0x28};
    // 0x83 is a run packet: the high bit marks a run and the low bits hold its length less one,
    // here 4 pixels. The pixel follows as blue, green, red, alpha, so row 2 reads back as
    // 0xFF302020. Blue differs by row, which would reveal an image turned upside down.
    for (uint8_t row = 0; row < 4; ++row)
        tga.insert(tga.end(), {0x83, uint8_t(0x10 * row), 0x20, 0x30, 0xFF});
    // The TGA bytes are packed under the .jpg extension and must load all the same.
    ASSERT_TRUE(package({{".jpg", "banner", tga}}));
    TextureHandle h;
    h.init("banner", 0, 1, 1, 0);
    registry.allocateAll();
    ASSERT_TRUE(h.allocate(1, 0, TextureHandle::kUncompressed, false));
    for (uint32_t y = 0; y < 4; ++y)
        EXPECT_EQ(texel(*h.handler(), 3, y), 0xFF302000u | (0x10 * y)) << y;
    h.release(true);
}

TEST_F(CompressedTextureTest, ColourWithoutPngHasNoAlpha)
{
    ASSERT_TRUE(package({{".jpg", "rock", image::makeJpeg(texels(0xFF808080), 90)}}));
    DXTextureHandler* rock = registry.getOrCreate("rock", TextureRegistry::kByFile, false);
    // Preparing alone must settle that there is no alpha, before anything is allocated; the same
    // answer is asked for again afterwards.
    rock->prepare();
    EXPECT_FALSE(rock->hasAlpha());
    TextureHandle h;
    h.init("rock", 0, 1, 1, 0);
    registry.allocateAll();
    ASSERT_TRUE(h.allocate(1, 0, TextureHandle::kUncompressed, false));
    EXPECT_FALSE(rock->hasAlpha());
    EXPECT_EQ(texel(*rock, 0, 0) >> 24, 0xFFu);
    h.release(true);
}

TEST_F(CompressedTextureTest, ColourPlusAlphaFlagMakesACompressedHandlerAndBrokenAlphaIsLogged)
{
    std::vector<uint8_t> broken = image::makePng(texels(0x60000000), true, true);
    // Cuts the end off the PNG, so its entry is found but its data cannot be decoded in full.
    broken.resize(broken.size() - 20);
    ASSERT_TRUE(package({{".jpg", "bark", image::makeJpeg(texels(0xFF402010), 90)}, {".png", "bark", broken}}));
    TextureHandle h;
    h.init("bark", 0, 1, 1, 0);
    registry.allocateAll();
    // The allocation still succeeds, since the colour image is intact; only the alpha is given up.
    ASSERT_TRUE(h.allocate(1, 0, TextureHandle::kColorPlusAlpha | TextureHandle::kUncompressed, false));
    EXPECT_TRUE(logged("Can't load alpha channel data from file bark.png"));
    EXPECT_EQ(texel(*h.handler(), 1, 1) >> 24, 0xFFu); // stays opaque
    h.release(true);
}

TEST_F(CompressedTextureTest, DefaultPathHandsTheImageOnAsATgaFile)
{
    struct Case {
        int32_t quality;
        bool alpha;
        gfx::Format format;
    };
    // At quality 1 the format depends on alpha, DXT5 with it and DXT1 without; at quality 2 the
    // texture stays uncompressed.
    for (const Case& c : std::vector<Case>{{1, true, gfx::Format::DXT5},
                                           {1, false, gfx::Format::DXT1},
                                           {2, true, gfx::Format::A8R8G8B8}}) {
        std::vector<Item> items = {{".jpg", "leaf", image::makeJpeg(texels(0xFF20C040), 100)}};
        if (c.alpha)
            items.push_back({".png", "leaf", image::makePng(texels(0x60000000), true, true)});
        ASSERT_TRUE(package(items));
        registry.environment().quality = c.quality;
        registry.environment().details = 0; // managed pool: the texels can be read back
        DXTextureHandler* leaf = registry.getOrCreate("leaf", TextureRegistry::kByFile, false);
        ASSERT_TRUE(leaf->allocate()) << c.quality;
        gfx::SurfaceDesc desc;
        static_cast<gfx::Texture*>(leaf->texture())->getLevelDesc(0, desc);
        EXPECT_EQ(desc.format, c.format) << c.quality << c.alpha;
        EXPECT_EQ(desc.width, 8u);
        EXPECT_EQ(leaf->hasAlpha(), c.alpha);
        // An 18-byte TGA header and 8 × 8 texels of 4 bytes, 274 in all, whichever format the
        // texture ends up in.
        EXPECT_EQ(leaf->dataSize(), 18u + 8 * 8 * 4);
        // The DXT formats store blocks of 4 × 4 texels, so texel could not read a single one from
        // them.
        if (c.format == gfx::Format::A8R8G8B8) {
            EXPECT_EQ(texel(*leaf, 2, 2) >> 24, 0x60u);
        }
        // The next case uses the name "leaf" again, so both the handler and the packed images must
        // go first.
        registry.destroyAll();
        db.clear();
    }
}

TEST_F(CompressedTextureTest, MissingColourImageIsLogged)
{
    ASSERT_TRUE(package({{".png", "ghost", image::makePng(texels(0x60000000), true, true)}}));
    // Names the handler kind outright, as only the alpha image is packed.
    DXTextureHandler* ghost = registry.getOrCreate("ghost", DXTextureHandler::kCompressedPacked, false);
    EXPECT_FALSE(ghost->allocate());
    EXPECT_TRUE(logged("Missed texture [ghost.jpg]"));
}

} // namespace
} // namespace qm::test
