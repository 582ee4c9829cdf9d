/*
 * Fills textures and cubes from colour functions, saves them as PNG and renders into a texture,
 * all on the recording device. Results are read as raw bytes through a lock or by decoding the PNG
 * with libpng, so the expected numbers do not depend on the code under test. Stored pixels come in
 * the order B, G, R, A and decoded ones as R, G, B, A, which is why the indices differ between the
 * two.
 */
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>
#include <png.h>

#include "RecordingFixture.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/texture/RenderToSurface.h"
#include "platform/gfx/texture/TextureFill.h"
#include "platform/gfx/texture/TextureSaver.h"

namespace qm::gfx::test {
namespace {

class TextureFillTest : public RecordingFixture {
protected:
    // A failed creation is recorded but the empty reference is still returned, and the tests
    // dereference it without a further check.
    Ref<Texture> texture(std::uint32_t w, std::uint32_t h, std::uint32_t levels, Format f,
                                     Pool pool = Pool::Managed, std::uint32_t use = 0)
    {
        Ref<Texture> t;
        EXPECT_EQ(device->createTexture(w, h, levels, use, f, pool, t), Result::Ok);
        return t;
    }

    // Returns the pixels of one level without row padding. It takes the block size as the size of
    // one pixel, so it suits uncompressed formats only, and the texture must be lockable and not
    // already locked.
    static std::vector<std::uint8_t> levelBytes(Texture& t, std::uint32_t level)
    {
        SurfaceDesc desc;
        t.getLevelDesc(level, desc);
        const std::uint32_t bpp = formatLayout(desc.format).blockBytes;
        LockedRect rect;
        EXPECT_EQ(t.lockRect(level, rect, nullptr, 0), Result::Ok);
        std::vector<std::uint8_t> out;
        for (std::uint32_t y = 0; y < desc.height; ++y) {
            // Rows are found by the pitch but copied by width, because the pitch may be larger
            // than the pixels need.
            const auto* row = static_cast<const std::uint8_t*>(rect.bits) + y * rect.pitch;
            out.insert(out.end(), row, row + desc.width * bpp);
        }
        t.unlockRect(level);
        return out;
    }

    // Decoded RGBA of a PNG file, empty on failure.
    static std::vector<std::uint8_t> decodePng(const std::vector<std::uint8_t>& file, std::uint32_t& w, std::uint32_t& h)
    {
        // libpng requires a zeroed struct with the version set before reading begins.
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
            return {};
        // Asks libpng to convert to four bytes per pixel. It has to come before PNG_IMAGE_SIZE,
        // which works the buffer size out from this format.
        image.format = PNG_FORMAT_RGBA;
        std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
        // The row stride of 0 means tightly packed rows. `w` and `h` are set only after this has
        // succeeded.
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
            return {};
        w = image.width;
        h = image.height;
        return pixels;
    }
};

// Makes position and size readable from the pixel: red is u, green is v and blue is the width of a
// texel.
ColorValue uvColor(const float coord[2], const float size[2])
{
    return {coord[0], coord[1], size[0], 1.0f};
}

TEST_F(TextureFillTest, EveryLevelGetsTexelCentresAndSizes)
{
    auto t = texture(4, 2, 2, Format::A8R8G8B8);
    ASSERT_EQ(TextureFill::fillTexture(*t, uvColor), Result::Ok);
    // Level 0 texel (1, 0): centre (0.375, 0.25), texel width 0.25. Bytes B, G, R, A.
    const auto top = levelBytes(*t, 0);
    // Bytes 4 to 7 are the second texel of the first row. Values are rounded and not cut off:
    // 0.375 * 255 is 95.6 and becomes 96, and 0.25 * 255 is 63.75 and becomes 64.
    EXPECT_EQ(top[4 + 2], 96);  // 0.375 * 255
    EXPECT_EQ(top[4 + 1], 64);  // 0.25
    EXPECT_EQ(top[4 + 0], 64);  // texel width 0.25
    EXPECT_EQ(top[4 + 3], 255);
    // Level 1 is 2x1: texel (1, 0) centre (0.75, 0.5), width 0.5.
    const auto low = levelBytes(*t, 1);
    ASSERT_EQ(low.size(), 8u);
    // 0.75 * 255 is 191.25 and goes down to 191; the two halves below give 127.5 and go up to 128.
    // Sizes taken from level 0 would leave the blue byte at 64.
    EXPECT_EQ(low[4 + 2], 191);
    EXPECT_EQ(low[4 + 1], 128);
    EXPECT_EQ(low[4 + 0], 128);
}

TEST_F(TextureFillTest, SixteenBitAndLuminanceFormats)
{
    // Despite its name the colour is magenta at half alpha, which makes the channels tell apart:
    // red and blue full, green zero.
    const auto white = [](const float*, const float*) { return ColorValue{1.0f, 0.0f, 1.0f, 0.5f}; };
    auto rgb = texture(2, 2, 1, Format::R5G6B5);
    ASSERT_EQ(TextureFill::fillTexture(*rgb, white), Result::Ok);
    // Red 31, green 0 and blue 31 pack to 0xF81F, stored low byte first.
    EXPECT_EQ(levelBytes(*rgb, 0)[0], 0x1F);
    EXPECT_EQ(levelBytes(*rgb, 0)[1], 0xF8);
    auto argb = texture(2, 2, 1, Format::A4R4G4B4);
    ASSERT_EQ(TextureFill::fillTexture(*argb, white), Result::Ok);
    // Alpha 0.5 * 15 is 7.5 and rounds to 8, so the pixel is 0x8F0F and its high byte 0x8F.
    EXPECT_EQ(levelBytes(*argb, 0)[1], 0x8F);
    auto lum = texture(2, 2, 1, Format::L8);
    ASSERT_EQ(TextureFill::fillTexture(*lum, white), Result::Ok);
    // Full luminance although green is zero, so it is no weighted sum of the three channels.
    EXPECT_EQ(levelBytes(*lum, 0), (std::vector<std::uint8_t>{255, 255, 255, 255}));
    auto dxt = texture(4, 4, 1, Format::DXT1);
    // Single texels cannot be written into compressed blocks.
    EXPECT_EQ(TextureFill::fillTexture(*dxt, white), Result::NotAvailable);
    auto target = texture(4, 4, 1, Format::A8R8G8B8, Pool::Default, usage::RenderTarget);
    EXPECT_TRUE(failed(TextureFill::fillTexture(*target, white)));
}

TEST_F(TextureFillTest, CubeFacesGetOutwardDirections)
{
    Ref<CubeTexture> cube;
    ASSERT_EQ(device->createCubeTexture(2, 1, 0, Format::A8R8G8B8, Pool::Managed, cube), Result::Ok);
    // Encode the dominant axis of the normalised direction: x, y, z as 0.5 +- 0.5.
    const auto fill = [](const Vector3& d, const Vector3&) {
        const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        return ColorValue{d.x / len * 0.5f + 0.5f, d.y / len * 0.5f + 0.5f, d.z / len * 0.5f + 0.5f, 1.0f};
    };
    ASSERT_EQ(TextureFill::fillCubeTexture(*cube, fill), Result::Ok);
    // One row for each face in the order +X, -X, +Y, -Y, +Z, -Z. X was encoded as red, which is
    // byte 2, Y as green and Z as blue.
    const int dominant[6][2] = {{2, 1}, {2, -1}, {1, 1}, {1, -1}, {0, 1}, {0, -1}}; // byte index (B,G,R), sign
    for (std::uint32_t f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        LockedRect rect;
        ASSERT_EQ(cube->lockRect(static_cast<CubeFace>(f), 0, rect, nullptr, 0), Result::Ok);
        const auto* texel = static_cast<const std::uint8_t*>(rect.bits);
        const int v = texel[dominant[f][0]];
        // A corner texel of a 2x2 face points along (1, 0.5, 0.5) apart from signs and order.
        // Normalised, the main axis is 0.816 and encodes to about 232, or 23 when negative, while
        // the side axes give about 180 or 75. The limits 200 and 55 lie between, so a swapped face
        // or sign fails.
        EXPECT_TRUE(dominant[f][1] > 0 ? v > 200 : v < 55) << v;
        cube->unlockRect(static_cast<CubeFace>(f), 0);
    }
}

TEST_F(TextureFillTest, FilledTextureSavedAsPngDecodesBack)
{
    auto t = texture(4, 2, 1, Format::A8R8G8B8);
    ASSERT_EQ(TextureFill::fillTexture(*t, uvColor), Result::Ok);
    std::vector<std::uint8_t> png;
    ASSERT_EQ(TextureSaver::saveTextureToFileInMemory(*device, *t, ImageFileFormat::Png, png), Result::Ok);
    std::uint32_t w = 0, h = 0;
    const auto rgba = decodePng(png, w, h);
    ASSERT_EQ(w, 4u);
    ASSERT_EQ(h, 2u);
    const auto bgra = levelBytes(*t, 0);
    // Bytes 0 and 2 change places between the two layouts; comparing them straight would fail
    // wherever red and blue differ.
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(rgba[i * 4 + 0], bgra[i * 4 + 2]);
        EXPECT_EQ(rgba[i * 4 + 1], bgra[i * 4 + 1]);
        EXPECT_EQ(rgba[i * 4 + 2], bgra[i * 4 + 0]);
        EXPECT_EQ(rgba[i * 4 + 3], 255);
    }
    EXPECT_EQ(TextureSaver::saveTextureToFileInMemory(*device, *t, ImageFileFormat::Bmp, png), Result::NotAvailable);
}

TEST_F(TextureFillTest, RenderToSurfaceDrawsIntoTheTargetAndRestores)
{
    auto target = texture(64, 32, 1, Format::A8R8G8B8, Pool::Default, usage::RenderTarget);
    Surface* surface = nullptr;
    ASSERT_EQ(target->getSurfaceLevel(0, surface), Result::Ok);
    Surface* backBuffer = nullptr;
    Surface* depth = nullptr;
    // Remembered before the scene begins, to compare with what endScene() puts back.
    device->getRenderTarget(0, backBuffer);
    device->getDepthStencilSurface(depth);
    Viewport before;
    device->getViewport(before);

    std::unique_ptr<RenderToSurface> renderer;
    ASSERT_EQ(RenderToSurface::create(*device, 64, 32, Format::A8R8G8B8, true, Format::D24S8, renderer), Result::Ok);
    // No viewport is given, so the whole 64x32 target is expected below.
    ASSERT_EQ(renderer->beginScene(surface, nullptr), Result::Ok);
    // A second begin is refused while the scene is open; accepting it would save the texture as
    // the target to restore.
    EXPECT_EQ(renderer->beginScene(surface, nullptr), Result::InvalidCall);
    Surface* current = nullptr;
    device->getRenderTarget(0, current);
    EXPECT_EQ(current, surface);
    Surface* ownDepth = nullptr;
    device->getDepthStencilSurface(ownDepth);
    ASSERT_NE(ownDepth, nullptr);
    // The renderer brings its own depth surface in the size of the target, unlike the fixture's
    // 800x600 one.
    EXPECT_EQ(ownDepth->desc().width, 64u);
    Viewport inside;
    device->getViewport(inside);
    EXPECT_EQ(inside.width, 64u);
    EXPECT_EQ(inside.height, 32u);
    // Has to happen before endScene(), since afterwards a clear would reach the back buffer and
    // not the texture.
    ASSERT_EQ(device->clear({}, clearflag::Target | clearflag::ZBuffer, 0xFF102030, 1.0f, 0), Result::Ok);
    ASSERT_EQ(renderer->endScene(5), Result::Ok);
    EXPECT_EQ(renderer->endScene(5), Result::InvalidCall);

    device->getRenderTarget(0, current);
    EXPECT_EQ(current, backBuffer);
    // `current` is used again here, this time for the depth surface.
    device->getDepthStencilSurface(current);
    EXPECT_EQ(current, depth);
    Viewport after;
    device->getViewport(after);
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);

    // The target cannot be locked: saving reads it back through system memory.
    std::vector<std::uint8_t> png;
    ASSERT_EQ(TextureSaver::saveTextureToFileInMemory(*device, *target, ImageFileFormat::Png, png), Result::Ok);
    std::uint32_t w = 0, h = 0;
    const auto rgba = decodePng(png, w, h);
    ASSERT_EQ(rgba.size(), 64u * 32u * 4u);
    // The clear colour 0xFF102030 is alpha, red, green, blue, so the decoded pixel starts with
    // 0x10 and ends with alpha.
    EXPECT_EQ(rgba[0], 0x10);
    EXPECT_EQ(rgba[1], 0x20);
    EXPECT_EQ(rgba[2], 0x30);
    EXPECT_EQ(rgba[3], 0xFF);
}

} // namespace
} // namespace qm::gfx::test
