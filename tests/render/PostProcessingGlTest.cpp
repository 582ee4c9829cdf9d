// Bloom on OpenGL (llvmpipe when headless): the bright pass and the blur read back from their
// targets, over a stand-in scene that lights the top-left quarter of the back buffer white.
// Without a context the tests fail.
#include "RenderCoreRig.h"

#include "render/RenderSettings.h"

#include <utility>

namespace qm::test {
namespace {

uint8_t red(uint32_t pixel)
{
    return uint8_t(pixel >> 16);
}

struct PostProcessingGlTest : ::testing::Test {
    void SetUp() override
    {
        saved = renderSettings();
        VideoSettings row;
        row.windowMode = true;
        row.pp_bloom = 1;
        ASSERT_TRUE(rig.start(gfx::createDeviceFactory("opengl"), row, true)) << "no OpenGL device";
        rig.scene.sky = [this] {
            gfx::Surface* back = nullptr;
            rig.gfxDevice().getBackBuffer(0, 0, back);
            const gfx::SurfaceDesc d = back->desc();
            const gfx::Rect lit{0, 0, int32_t(d.width / 2), int32_t(d.height / 2)};
            rig.gfxDevice().clear({&lit, 1}, gfx::clearflag::Target, 0xFFFFFFFFu, 1.0f, 0);
        };
    }
    void TearDown() override { renderSettings() = saved; }

    RenderSettings saved;
    RenderCoreRig rig;
};

TEST_F(PostProcessingGlTest, BrightPassKeepsWhatLiesAboveTheThreshold)
{
    renderSettings().HDR_disable_bloom_blur = true;
    ASSERT_TRUE(rig.frame());
    uint32_t w = 0, h = 0;
    const std::vector<uint32_t> bright = rig.readBack("prochdr3", w, h);
    ASSERT_EQ(w, 512u);
    ASSERT_EQ(h, 384u);
    // White less the threshold 0.4 is 0.6 (153); black stays black.
    EXPECT_NEAR(red(bright[100 * w + 100]), 153, 3);
    EXPECT_EQ(red(bright[100 * w + 400]), 0);
    EXPECT_EQ(red(bright[300 * w + 100]), 0);
    EXPECT_NE(rig.overlayItem("hdr_effect_bloom"), nullptr);
}

TEST_F(PostProcessingGlTest, BlurAcrossSmearsOnlyAlongItsDirection)
{
    ASSERT_TRUE(rig.frame());
    uint32_t w = 0, h = 0;
    // "prochdr2" holds the bright image blurred across (2 pixels): the vertical edge at x = 256
    // is spread, the horizontal edge at y = 192 stays sharp.
    const std::vector<uint32_t> across = rig.readBack("prochdr2", w, h);
    ASSERT_EQ(w, 512u);
    const int inside = red(across[100 * w + 100]);
    EXPECT_NEAR(inside, 153, 3);
    const int nearEdge = red(across[100 * w + 255]);
    const int pastEdge = red(across[100 * w + 257]);
    EXPECT_LT(nearEdge, inside - 20);
    EXPECT_GT(nearEdge, 40);
    EXPECT_GT(pastEdge, 20);
    EXPECT_EQ(red(across[100 * w + 270]), 0);
    EXPECT_NEAR(red(across[190 * w + 100]), inside, 3);
    EXPECT_EQ(red(across[194 * w + 100]), 0);

    // Switched off, the bloom image is released by name while the overlay last drew with it.
    rig.device->current().pp_bloom = 0;
    EXPECT_TRUE(rig.frame());
    EXPECT_TRUE(rig.frame());
    EXPECT_EQ(rig.overlayItem("hdr_effect_bloom"), nullptr);
}

TEST_F(PostProcessingGlTest, DepthOfFieldBlursTheDownscaledSceneBothWaysAndClearsTheDepthImage)
{
    rig.device->current().pp_bloom = 0;
    rig.device->current().pp_depth = 1;
    ASSERT_TRUE(rig.frame());
    EXPECT_NE(rig.overlayItem("hdr_effect_depth_of_field"), nullptr);
    uint32_t w = 0, h = 0;
    // The downscaled scene blurred across, then down: both edges of the lit quarter spread.
    const std::vector<uint32_t> blurred = rig.readBack("prochdr1", w, h);
    ASSERT_EQ(w, 512u);
    EXPECT_NEAR(red(blurred[100 * w + 100]), 255, 3);
    const int acrossEdge = red(blurred[100 * w + 256]);
    const int downEdge = red(blurred[192 * w + 100]);
    EXPECT_GT(acrossEdge, 20);
    EXPECT_LT(acrossEdge, 235);
    EXPECT_GT(downEdge, 20);
    EXPECT_LT(downEdge, 235);
    EXPECT_EQ(red(blurred[300 * w + 400]), 0);
    // Without a depth pass of its own the depth image holds its clear value, the fourth
    // depth-of-field setting (0.5).
    const std::vector<uint32_t> depth = rig.readBack("procdepth", w, h);
    ASSERT_EQ(w, 1024u);
    EXPECT_EQ(depth[384 * w + 512], 0x7F7F7F7Fu);
}

// What the overlay lays over the scene, read from the back buffer before the present: a grey
// quarter (0.6) where the bright pass leaves 0.2.
struct PostProcessingCompositeGlTest : PostProcessingGlTest {
    void SetUp() override
    {
        PostProcessingGlTest::SetUp();
        renderSettings().HDR_disable_bloom_blur = true;
        rig.scene.sky = [this] {
            gfx::Surface* back = nullptr;
            rig.gfxDevice().getBackBuffer(0, 0, back);
            const gfx::SurfaceDesc d = back->desc();
            const gfx::Rect lit{0, 0, int32_t(d.width / 2), int32_t(d.height / 2)};
            rig.gfxDevice().clear({&lit, 1}, gfx::clearflag::Target, 0xFF999999u, 1.0f, 0);
        };
    }
    // Red of the composited back buffer at a point well inside the grey quarter, and at one
    // inside the black rest.
    std::pair<int, int> composited()
    {
        rig.core->setPostProcessingState(1);
        EXPECT_TRUE(rig.core->renderFrame());
        uint32_t w = 0, h = 0;
        const std::vector<uint32_t> back = rig.readBackBuffer(w, h);
        rig.device->endSceneAndPresent();
        if (back.empty())
            return {-1, -1};
        return {red(back[size_t(h / 4) * w + w / 5]), red(back[size_t(h * 3 / 4) * w + w * 3 / 4])};
    }
};

TEST_F(PostProcessingCompositeGlTest, BloomIsAddedToTheSceneAtFullIntensity)
{
    const auto [lit, dark] = composited();
    uint32_t w = 0, h = 0;
    const std::vector<uint32_t> bloom = rig.readBack("prochdr3", w, h);
    ASSERT_EQ(w, 512u);
    const int added = red(bloom[100 * w + 100]);
    ASSERT_GT(added, 20);
    // The image is added (ONE, ONE) at texture x 0.5 x 2, not laid over the scene at half
    // intensity.
    EXPECT_NEAR(lit, 0x99 + added, 4);
    EXPECT_EQ(dark, 0);
}

TEST_F(PostProcessingCompositeGlTest, DepthOfFieldBlendsTheBlurredSceneByTheMasksAlpha)
{
    rig.device->current().pp_bloom = 0;
    rig.device->current().pp_depth = 1;
    const auto [lit, dark] = composited();
    // Inside the quarter the blurred scene equals the scene, whatever the mask's alpha mixes.
    EXPECT_NEAR(lit, 0x99, 4);
    EXPECT_EQ(dark, 0);
}

} // namespace
} // namespace qm::test
