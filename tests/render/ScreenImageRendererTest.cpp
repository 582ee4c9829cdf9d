// Textures drawn over the virtual screen: the transcript on the recording backend and the
// pixels read back on OpenGL.
#include "TextureFixture.h"

#include "core/config/IniFile.h"
#include "platform/gfx/DeviceFactory.h"
#include "platform/gfx/Surface.h"
#include "render/texture/ScreenImageRenderer.h"
#include "render/texture/SplashImage.h"
#include "render/texture/TextureHandle.h"

#include <gmock/gmock.h>

#include <cstring>
#include <fstream>
#include <functional>

namespace qm::test {
namespace {

using ::testing::HasSubstr;

// Drawing with this colour leaves the texture's own colour unchanged, which the pixel comparisons
// below depend on.
constexpr float kWhite[4] = {1, 1, 1, 1};

// Uses one colour for all texels, so a sampled pixel does not depend on filtering or on the exact
// texel hit. A failed ASSERT ends this helper but not the calling test.
void writeSplash(const TempFolder& folder, uint32_t color)
{
    image::Texels t;
    t.width = 8;
    t.height = 8;
    t.color = color;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(image::makeDds("a8r8g8b8", t, 1, false, bytes));
    ASSERT_TRUE(image::writeFile(folder.native("splash_screen.dds"), bytes));
}

class ScreenImageRecording : public TextureFixture {};

TEST_F(ScreenImageRecording, SplashDrawIsOneTexturedQuad)
{
    writeSplash(folder, 0xFF30A050);
    IniFile config;
    registerSplashImage(registry, splashFileName(config), folder.engine());
    ScreenImageRenderer renderer;
    // Marks the end of the transcript so far, so calls made during setup are not counted.
    const size_t from = factory.transcript().lines().size();
    ASSERT_EQ(owned->beginScene(), gfx::Result::Ok);
    ASSERT_TRUE(renderer.draw(*owned, "splash_screen", 0, 0, 1024, 768, kWhite));
    owned->endScene();
    std::vector<std::string> draws, textures;
    const auto& lines = factory.transcript().lines();
    // rfind(text, 0) can match at position 0 alone, which makes it a test for the start of the
    // line. The texture pattern includes the "tex" of the argument, so stage 0 calls with another
    // kind of argument are left out.
    for (size_t i = from; i < lines.size(); ++i) {
        if (lines[i].rfind("drawPrimitive(", 0) == 0)
            draws.push_back(lines[i]);
        if (lines[i].rfind("setTexture(0, tex", 0) == 0)
            textures.push_back(lines[i]);
    }
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_THAT(draws[0], HasSubstr("drawPrimitive(TRIANGLELIST, 0, 2) -> OK"));
    EXPECT_EQ(textures.size(), 1u);
    renderer.releaseAll();
}

TEST_F(ScreenImageRecording, WithoutTheFileNothingIsDrawn)
{
    IniFile config;
    registerSplashImage(registry, splashFileName(config), folder.engine());
    ScreenImageRenderer renderer;
    // The image is registered although no file was written, so the failure shows up in draw(),
    // which must return false without reaching the device's draw call.
    const size_t from = factory.transcript().lines().size();
    EXPECT_FALSE(renderer.draw(*owned, "splash_screen", 0, 0, 1024, 768, kWhite));
    for (size_t i = from; i < factory.transcript().lines().size(); ++i)
        EXPECT_EQ(factory.transcript().lines()[i].rfind("drawPrimitive", 0), std::string::npos);
}

// An OpenGL device over a hidden 64 x 64 window; no context is a failure, not a skip.
class ScreenImageOpenGl : public ::testing::Test {
protected:
    static constexpr uint32_t kSize = 64;

    // The registry's environment holds plain pointers to members of this fixture, so they are
    // filled in before the registry becomes the current one.
    void SetUp() override
    {
        Log::setCurrent(&log);
        factory = gfx::createDeviceFactory("opengl");
        ASSERT_TRUE(factory);
        gfx::PresentParameters params;
        params.backBufferWidth = kSize;
        params.backBufferHeight = kSize;
        params.backBufferFormat = gfx::Format::X8R8G8B8;
        params.windowed = true;
        params.enableAutoDepthStencil = true;
        params.autoDepthStencilFormat = gfx::Format::D24S8;
        ASSERT_EQ(factory->createDevice(0, gfx::DeviceType::Hal, nullptr, gfx::createflag::HardwareVertexProcessing,
                                        params, device),
                  gfx::Result::Ok);
        formats.factory = factory.get();
        registry.environment().device = device.get();
        registry.environment().formats = &formats;
        registry.environment().database = &db;
        TextureRegistry::setCurrent(&registry);
    }
    // Textures are given up while the device still exists, and the two global pointers are cleared
    // afterwards because the log and the registry they refer to die with the fixture.
    void TearDown() override
    {
        renderer.releaseAll();
        registry.destroyAll();
        TextureRegistry::setCurrent(nullptr);
        Log::setCurrent(nullptr);
    }
    // Clears to opaque black, runs the callback inside a scene and returns the back buffer as
    // kSize * kSize pixels, row after row. Pixel (x, y) is at index y * kSize + x.
    std::vector<uint32_t> frame(const std::function<void()>& draw)
    {
        EXPECT_EQ(device->clear({}, 1, 0xFF000000u, 1.0f, 0), gfx::Result::Ok);
        EXPECT_EQ(device->beginScene(), gfx::Result::Ok);
        draw();
        EXPECT_EQ(device->endScene(), gfx::Result::Ok);
        gfx::Surface* back = nullptr;
        gfx::Ref<gfx::Surface> copy;
        std::vector<uint32_t> pixels(kSize * kSize);
        EXPECT_EQ(device->getBackBuffer(0, 0, back), gfx::Result::Ok);
        // The pixels are copied into a system memory surface, which can be locked for reading.
        EXPECT_EQ(device->createOffscreenPlainSurface(kSize, kSize, gfx::Format::X8R8G8B8, gfx::Pool::SystemMem, copy),
                  gfx::Result::Ok);
        EXPECT_EQ(device->getRenderTargetData(back, copy.get()), gfx::Result::Ok);
        gfx::LockedRect locked;
        EXPECT_EQ(copy->lockRect(locked, nullptr, gfx::lock::ReadOnly), gfx::Result::Ok);
        // Copies row by row because the pitch may be larger than the 64 * 4 = 256 bytes of pixels
        // in a row.
        for (uint32_t y = 0; y < kSize; ++y)
            std::memcpy(&pixels[y * kSize], static_cast<const uint8_t*>(locked.bits) + y * uint32_t(locked.pitch),
                        kSize * 4);
        copy->unlockRect();
        return pixels;
    }

    Log log;
    TempFolder folder;
    AppPaths paths;
    FilePackageDBData db{paths};
    // Declared before the device so that the device, destroyed in reverse order, goes first.
    std::unique_ptr<gfx::DeviceFactory> factory;
    std::unique_ptr<gfx::Device> device;
    gfx::FormatSupport formats;
    TextureRegistry registry;
    ScreenImageRenderer renderer;
};

TEST_F(ScreenImageOpenGl, SplashCoversTheScreen)
{
    writeSplash(folder, 0xFF30A050);
    IniFile config;
    registerSplashImage(registry, splashFileName(config), folder.engine());
    const auto pixels = frame([&] { EXPECT_TRUE(renderer.draw(*device, "splash_screen", 0, 0, 1024, 768, kWhite)); });
    // Samples the first pixel, index 64 * 64 / 2 + 7 = 2055 (row 32, column 7) and the last pixel,
    // 4095. The mask drops the top byte, which carries no colour in X8R8G8B8.
    for (uint32_t at : {0u, kSize * kSize / 2 + 7, kSize * kSize - 1})
        EXPECT_EQ(pixels[at] & 0xFFFFFF, 0x30A050u) << at;
}

// The three packaged textures differ in colour, so the pixel tells which one was picked. Frame 1
// with variant 3 at high quality must choose "wall0001-m03-high" over the plain "wall0001", and
// "wall0000" belongs to the other frame.
TEST_F(ScreenImageOpenGl, PackagedTextureByNameQualityVariantAndFrame)
{
    std::ofstream(folder.native("data.txt")) << "[data#]\n.dds >> textures\n";
    PackageWriter writer(0, 0);
    auto add = [&](const std::string& name, uint32_t color) {
        image::Texels t;
        t.width = 4;
        t.height = 4;
        t.color = color;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(image::makeDds("a8r8g8b8", t, 1, false, bytes));
        ASSERT_TRUE(writer.add({".dds", "", name, bytes, 0, false}));
    };
    add("wall0000", 0xFF000010);
    add("wall0001-m03-high", 0xFF102030);
    add("wall0001", 0xFF000011);
    ASSERT_TRUE(writer.save(folder.engine("data000")));
    paths.setupFor(folder.engine("game.exe"), folder.engine("appdata"));
    // Needs the rules in data.txt, the saved package and the paths to be in place already.
    ASSERT_TRUE(db.build());
    TextureHandle wall;
    wall.init("Wall", 0, 3, 3, 0);
    ASSERT_TRUE(wall.allocate(TextureHandle::kHigh, 3, TextureHandle::kAnimated, false));
    wall.setCurrentFrame(1);
    // A width of 512 out of the virtual 1024 covers columns 0 to 31 of the 64 pixel window, so
    // column 3 lies inside and column 60 outside.
    const auto pixels = frame([&] { EXPECT_TRUE(renderer.draw(*device, wall, 0, 0, 512, 768, kWhite)); });
    EXPECT_EQ(pixels[5 * kSize + 3] & 0xFFFFFF, 0x102030u);    // left half: frame 1's texture
    EXPECT_EQ(pixels[5 * kSize + 60] & 0xFFFFFF, 0x000000u);   // right half: the clear colour
    // Released here because TearDown() destroys the registry's textures.
    wall.release(true);
}

} // namespace
} // namespace qm::test
