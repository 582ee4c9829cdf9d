// One overlay frame on OpenGL (llvmpipe when headless), read back from the back buffer: the
// fixed transforms, the texture rectangle and the doubled colour. Without a context it fails.
#include "ImageMaker.h"
#include "render/RenderCoreRig.h"
#include "render/texture/SplashImage.h"

namespace qm::test {
namespace {

struct OverlayGlTest : ::testing::Test {
    void SetUp() override
    {
        VideoSettings row;
        row.windowMode = true;
        ASSERT_TRUE(rig.start(gfx::createDeviceFactory("opengl"), row, false)) << "no OpenGL device";
        // A row of 256 texels whose red is the column.
        image::Texels t;
        t.width = 256;
        t.height = 1;
        t.gradient = true;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(image::makeDds("a8r8g8b8", t, 1, false, bytes));
        ASSERT_TRUE(image::writeFile(rig.folder.native("splash_screen.dds"), bytes));
        registerSplashImage(rig.core->textures(), "splash_screen.dds", rig.folder.engine());
    }
    GuiSystem& gui() { return static_cast<GuiSystem&>(rig.core->overlay()); }
    // The back buffer after one overlay pass over black.
    std::vector<uint32_t> draw(uint32_t& w, uint32_t& h)
    {
        EXPECT_TRUE(rig.device->beginFrame());
        rig.gfxDevice().clear({}, gfx::clearflag::Target, 0xFF000000u, 1.0f, 0);
        gui().render();
        std::vector<uint32_t> pixels = rig.readBackBuffer(w, h);
        rig.device->endSceneAndPresent();
        return pixels;
    }

    RenderCoreRig rig;
};

TEST_F(OverlayGlTest, AnItemCoversItsRectangleOfTheVirtualScreen)
{
    StillFrameDataItem* item = gui().stillFrames().create("box");
    ASSERT_TRUE(item->setTexture("splash_screen", 0, false, false));
    item->setRect(256, 192, 512, 384);
    item->sharp = true;
    uint32_t w = 0, h = 0;
    std::vector<uint32_t> pixels = draw(w, h);
    ASSERT_EQ(pixels.size(), size_t(w) * h);
    // The virtual screen maps onto the viewport (which may be letterboxed in the buffer).
    gfx::Viewport view;
    rig.gfxDevice().getViewport(view);
    auto at = [&](float vx, float vy) {
        const size_t px = view.x + size_t(vx / 1024 * float(view.width));
        const size_t py = view.y + size_t(vy / 768 * float(view.height));
        return pixels[py * w + px];
    };
    EXPECT_EQ(at(100, 100) & 0xFFFFFFu, 0u);      // outside: untouched
    EXPECT_EQ(at(900, 700) & 0xFFFFFFu, 0u);
    // u = (x - 256) / 512 picks the column; colour 0.5 doubled shows the texel unchanged.
    auto red = [&](float vx) { return int((at(vx, 384) >> 16) & 0xFF); };
    EXPECT_NEAR(red(300), 22, 3);
    EXPECT_NEAR(red(700), 222, 3);
    pixels = draw(w, h);

    // The right half of the texture over the whole item.
    item->frame.x = 0.5f;
    item->frame.dx = 0.5f;
    pixels = draw(w, h);
    EXPECT_NEAR(red(300), 139, 3);
}

} // namespace
} // namespace qm::test
