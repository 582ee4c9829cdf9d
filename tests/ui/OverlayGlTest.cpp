// One overlay frame on OpenGL (llvmpipe when headless), read back from the back buffer: the
// fixed transforms, the texture rectangle and the doubled colour. Without a context it fails.
#include "Font8x8.h"
#include "ImageMaker.h"
#include "core/stream/MemoryStream.h"
#include "core/time/TimeManager.h"
#include "render/RenderCoreRig.h"
#include "render/font/KzFontHandler.h"
#include "render/texture/SplashImage.h"
#include "resources/FilePackageDBData.h"
#include "support/RecordingSession.h"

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

// The built-in font's shapes, cut from their atlas as the data tool cuts them.
std::vector<uint8_t> atlasFont()
{
    using image::Font8x8;
    FontData font;
    font.lineHeight = 8;
    for (uint32_t g = 0; g < Font8x8::glyphCount(); ++g) {
        const float x = float((g % Font8x8::kColumns) * 8), y = float((g / Font8x8::kColumns) * 8);
        font.glyphs.push_back({x / 128, (x + 6) / 128, y / 64, (y + 8) / 64, 6, 0});
    }
    font.ranges.push_back({32, 126, 0, 0});
    MemoryStream out;
    EXPECT_GT(font.write(out), 0);
    return std::vector<uint8_t>(out.data(), out.data() + out.size());
}

TEST_F(OverlayGlTest, ALineOfTextShowsItsGlyphShapes)
{
    const std::vector<uint32_t> atlas = image::Font8x8::atlas();
    image::Texels t;
    t.width = image::Font8x8::kAtlasWidth;
    t.height = image::Font8x8::kAtlasHeight;
    t.pixels = &atlas;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(image::makeDds("a8r8g8b8", t, 1, false, bytes));
    ASSERT_TRUE(image::writeFile(rig.folder.native("glfont.dds"), bytes));
    registerSplashImage(rig.core->textures(), "glfont.dds", rig.folder.engine());
    // The font header comes from memory: no package holds it.
    FilePackageDBData db(rig.paths);
    TimeManager clocks;
    RecordingSession session;
    ResourceContext context{db, clocks, session};
    gui().attachFonts(context);
    ResourceEntry<KzFontHandler>& entry = gui().fonts()->findOrCreate("glfont").entry();
    entry.clearFlags(ResourceEntryBase::UNAVAILABLE);
    const std::vector<uint8_t> font = atlasFont();
    MemoryStream header(static_cast<const void*>(font.data()), int32_t(font.size()));
    ASSERT_TRUE(entry.loadHeader(&header));

    // "HH" at 10 units a texel: each glyph 60 x 80 units from (100, 100).
    StillFrameDataItem* line = gui().stillFrames().create("line");
    line->setRect(100, 100, 120, 80);
    ASSERT_TRUE(line->setText("HH", 10.0f, "glfont"));
    EXPECT_EQ(line->height, 80.0f);
    uint32_t w = 0, h = 0;
    const std::vector<uint32_t> pixels = draw(w, h);
    ASSERT_EQ(pixels.size(), size_t(w) * h);
    gfx::Viewport view;
    rig.gfxDevice().getViewport(view);
    // The texel (column, row) of glyph k, at its centre.
    auto texel = [&](int k, int column, int row) {
        const float vx = 100 + float(k * 60 + column * 10 + 5), vy = 100 + float(row * 10 + 5);
        const size_t px = view.x + size_t(vx / 1024 * float(view.width));
        const size_t py = view.y + size_t(vy / 768 * float(view.height));
        return int((pixels[py * w + px] >> 8) & 0xFF);
    };
    for (int k = 0; k < 2; ++k) {
        EXPECT_GT(texel(k, 0, 0), 200) << k; // the left stem
        EXPECT_GT(texel(k, 4, 6), 200) << k; // the right stem
        EXPECT_GT(texel(k, 2, 3), 200) << k; // the bar
        EXPECT_LT(texel(k, 2, 1), 40) << k;  // inside, above the bar
        EXPECT_LT(texel(k, 5, 3), 40) << k;  // the gap after the glyph
    }
    // The fonts' context ends with the test.
    rig.core->setResourceManager(RenderResourceSlot::Font, nullptr);
    gui().fonts()->releaseAll();
}

} // namespace
} // namespace qm::test
