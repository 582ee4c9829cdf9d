// The bloom and depth-of-field chain on the recording backend: its items, its targets, its
// switches and its failure messages.
#include "RenderCoreRig.h"

#include "render/PostProcessing.h"
#include "render/RenderSettings.h"

#include <gmock/gmock.h>

namespace qm::test {
namespace {

using ::testing::ElementsAre;

// The render settings are shared by the whole process. Saving them before each test and restoring
// them afterwards keeps a switch set in one test from changing the next.
struct PostProcessingTest : ::testing::Test {
    void SetUp() override { saved = renderSettings(); }
    void TearDown() override { renderSettings() = saved; }

    // Starts the rig at 800 by 600, which differs from the overlay's 1024 by 768 units, so the
    // tests can tell screen pixels from overlay units.
    void start(int32_t bloom, int32_t depth, bool shaders = true)
    {
        VideoSettings row;
        row.res_width = 800;
        row.res_height = 600;
        row.pp_bloom = bloom;
        row.pp_depth = depth;
        ASSERT_TRUE(rig.startRecording(row, shaders));
    }
    // Changes the device's current settings row in place; the items and targets follow at the next
    // frame, not here.
    void set(int32_t bloom, int32_t depth)
    {
        rig.device->current().pp_bloom = bloom;
        rig.device->current().pp_depth = depth;
    }
    StillFrameDataItem* item(const char* name) { return rig.overlayItem(name); }
    PostProcessing& post() { return rig.core->postProcessing(); }

    RenderSettings saved;
    RenderCoreRig rig;
};

TEST_F(PostProcessingTest, BothEffectsMakeTheirItemsOverTheWholeScreen)
{
    start(1, 1);
    ASSERT_TRUE(rig.frame());
    StillFrameDataItem* bloom = item("hdr_effect_bloom");
    ASSERT_NE(bloom, nullptr);
    EXPECT_EQ(bloom->x, 0.0f);
    EXPECT_EQ(bloom->y, 0.0f);
    // Overlay items are laid out in 1024 by 768 units whatever the back buffer, here 800 by 600,
    // so this covers the whole screen.
    EXPECT_EQ(bloom->width, 1024.0f);
    EXPECT_EQ(bloom->height, 768.0f);
    const ScriptColor& c = bloom->color;
    // Half grey is full strength for the bloom item, because the overlay doubles the colour when
    // it draws: 0.5 x 2 = 1.
    EXPECT_THAT(std::vector<float>({c.r, c.g, c.b, c.a}), ElementsAre(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_STREQ(bloom->image().fileName(), "prochdr3");
    EXPECT_THAT(std::vector<int32_t>({bloom->order, bloom->particleOrder}), ElementsAre(-1, 0));
    EXPECT_EQ(bloom->renderFlags, StillFrameDataItem::kSceneModes | StillFrameDataItem::kSecondBlend);

    StillFrameDataItem* depth = item("hdr_effect_depth_of_field");
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->width, 1024.0f);
    EXPECT_EQ(depth->height, 768.0f);
    const ScriptColor& d = depth->color;
    EXPECT_THAT(std::vector<float>({d.r, d.g, d.b, d.a}), ElementsAre(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_STREQ(depth->image().fileName(), "prochdr1");
    EXPECT_STREQ(depth->mask().fileName(), "procdepth");
    EXPECT_THAT(std::vector<int32_t>({depth->order, depth->particleOrder}), ElementsAre(-2, -1));
    EXPECT_EQ(depth->renderFlags, StillFrameDataItem::kMaskAlphaAlone | StillFrameDataItem::kSceneModes);

    for (const char* name : {"prochdr1", "prochdr2", "prochdr3", "procdepth"})
        EXPECT_NE(rig.textureOf(name), nullptr) << name;
    // The bloom buffers are half the back buffer; the depth image is the back buffer's size.
    gfx::SurfaceDesc desc;
    ASSERT_EQ(rig.textureOf("prochdr1")->getLevelDesc(0, desc), gfx::Result::Ok);
    EXPECT_EQ(desc.width, 400u);
    EXPECT_EQ(desc.height, 300u);
    ASSERT_EQ(rig.textureOf("procdepth")->getLevelDesc(0, desc), gfx::Result::Ok);
    EXPECT_EQ(desc.width, 800u);
    // A second frame keeps the items.
    ASSERT_TRUE(rig.frame());
    // Items are found again by name. If each frame added new ones, the count would be 4 here.
    EXPECT_EQ(rig.core->overlay().itemCount(), 2u);
}

TEST_F(PostProcessingTest, SwitchingEffectsOffDeletesItemsAndReleasesTargets)
{
    start(1, 1);
    ASSERT_TRUE(rig.frame());
    set(1, 0);
    ASSERT_TRUE(rig.frame());
    EXPECT_NE(item("hdr_effect_bloom"), nullptr);
    EXPECT_EQ(item("hdr_effect_depth_of_field"), nullptr);
    EXPECT_EQ(post().depthImage().handler(), nullptr);
    // The empty handler shows that the chain let go of the image, and this shows that the texture
    // itself is gone.
    EXPECT_EQ(rig.textureOf("procdepth"), nullptr);
    // Bloom alone still needs the downscaled image and the blur buffer, so switching depth of
    // field off may release only the depth image.
    EXPECT_NE(post().downscaled().handler(), nullptr);
    EXPECT_NE(post().blurBuffer().handler(), nullptr);
    EXPECT_NE(rig.textureOf("prochdr1"), nullptr);
    EXPECT_NE(rig.textureOf("prochdr2"), nullptr);

    set(0, 0);
    ASSERT_TRUE(rig.frame());
    EXPECT_EQ(item("hdr_effect_bloom"), nullptr);
    EXPECT_EQ(item("hdr_effect_depth_of_field"), nullptr);
    // With both effects off nothing uses the shared buffers any longer, so all four handles must
    // be empty.
    for (TextureHandle* h : {&post().downscaled(), &post().blurBuffer(), &post().bloomImage(), &post().depthImage()})
        EXPECT_EQ(h->handler(), nullptr) << h->name();
    EXPECT_EQ(rig.textureOf("prochdr2"), nullptr);
}

TEST_F(PostProcessingTest, WithoutACameraNothingChanges)
{
    start(1, 1);
    ASSERT_TRUE(rig.frame());
    // Without a scene the chain does not act on the switches: both effects are turned off below,
    // yet their items and targets stay and no downscale runs.
    rig.view.scene = nullptr;
    set(0, 0);
    // Calls are counted from this mark, so the downscale of the first frame is left out.
    rig.mark();
    ASSERT_TRUE(rig.frame());
    EXPECT_NE(item("hdr_effect_bloom"), nullptr);
    EXPECT_NE(item("hdr_effect_depth_of_field"), nullptr);
    EXPECT_NE(post().bloomImage().handler(), nullptr);
    EXPECT_TRUE(rig.calls("stretchRect").empty());
}

TEST_F(PostProcessingTest, PostProcessingOffOrAStillFrameModeRemovesBothEffects)
{
    start(1, 1);
    ASSERT_TRUE(rig.frame());
    rig.core->setPostProcessingState(0);
    // The frame is drawn by hand because rig.frame() turns post-processing back on, as the next
    // call shows when both items return.
    ASSERT_TRUE(rig.core->renderFrame());
    rig.device->endSceneAndPresent();
    EXPECT_EQ(rig.core->overlay().itemCount(), 0u);

    ASSERT_TRUE(rig.frame());
    EXPECT_EQ(rig.core->overlay().itemCount(), 2u);
    // Here post-processing is still on, so the camera mode alone has to remove the items.
    rig.view.cameraMode = RenderCore::kStillframeMode;
    ASSERT_TRUE(rig.frame());
    EXPECT_EQ(rig.core->overlay().itemCount(), 0u);
}

TEST_F(PostProcessingTest, DownscaleAndBlurSwitchesSkipTheirPasses)
{
    start(1, 0);
    rig.mark();
    ASSERT_TRUE(rig.frame());
    // The single stretchRect is the downscale of the back buffer.
    EXPECT_EQ(rig.calls("stretchRect").size(), 1u);
    // Bright pass, blur X and blur Y, then the overlay's bloom item.
    EXPECT_EQ(rig.calls("drawPrimitive").size(), 4u);

    renderSettings().HDR_disable_downscale = true;
    renderSettings().HDR_disable_bloom_blur = true;
    rig.mark();
    ASSERT_TRUE(rig.frame());
    EXPECT_TRUE(rig.calls("stretchRect").empty());
    // Skipping the two blur passes takes the count from 4 to 2: the bright pass and the overlay's
    // item. The downscale is no draw call, so its switch shows only in stretchRect.
    EXPECT_EQ(rig.calls("drawPrimitive").size(), 2u);
    EXPECT_NE(item("hdr_effect_bloom"), nullptr);
}

TEST_F(PostProcessingTest, DepthBlurSwitchesSkipTheDepthBlur)
{
    // Bloom stays off, so a change in the number of draws can come only from the depth of field.
    start(0, 1);
    rig.mark();
    ASSERT_TRUE(rig.frame());
    const size_t withBlur = rig.calls("drawPrimitive").size();
    renderSettings().HDR_debug_downscale = true;
    rig.mark();
    ASSERT_TRUE(rig.frame());
    // The blur takes two draws, one across and one down, and the switch drops both while the item
    // stays on screen.
    EXPECT_EQ(rig.calls("drawPrimitive").size(), withBlur - 2);
    EXPECT_NE(item("hdr_effect_depth_of_field"), nullptr);
}

// A failing step logs its message, and the frame switches both effects off in the current row.
void expectDisabled(RenderCoreRig& rig, const std::string& message)
{
    // Looks for the failing step's own message as well as the general one, so a test cannot pass
    // because some other step failed.
    EXPECT_TRUE(rig.logged(message)) << message;
    EXPECT_TRUE(rig.logged("Failed Post-processing effects disabled"));
    EXPECT_EQ(rig.device->current().pp_bloom, 0);
    EXPECT_EQ(rig.device->current().pp_depth, 0);
}

TEST_F(PostProcessingTest, MissingDownsampleTargetDisablesTheEffects)
{
    start(1, 1);
    // Set after start, so the device is already up, and before the first frame, so the downsample
    // target is the first one the chain misses.
    rig.recording().failCreations(gfx::Result::OutOfVideoMemory, 100);
    // The frame itself still succeeds: a failed effect is switched off and the rest is drawn.
    EXPECT_TRUE(rig.frame());
    expectDisabled(rig, "Can't render downsample in Bloom scene.");
    EXPECT_TRUE(rig.logged("First allocate down texture, then render"));
}

TEST_F(PostProcessingTest, BrightPassWithoutShadersFails)
{
    // Starts without the shader package, so the targets can be made and the bright pass is the
    // first step to fail.
    start(1, 0, false);
    EXPECT_TRUE(rig.frame());
    expectDisabled(rig, "Can't render bright in Bloom scene");
}

TEST_F(PostProcessingTest, MissingBlurTargetFailsBlurX)
{
    start(1, 0);
    // The first frame runs without blur, so the downscaled and bright images exist but the blur
    // buffer does not. Once blur is back on, only that buffer has to be created, and the failure
    // lands on blur X instead of an earlier step.
    renderSettings().HDR_disable_bloom_blur = true;
    ASSERT_TRUE(rig.frame());
    renderSettings().HDR_disable_bloom_blur = false;
    rig.recording().failCreations(gfx::Result::OutOfVideoMemory, 100);
    EXPECT_TRUE(rig.frame());
    expectDisabled(rig, "Can't render blur X in Bloom scene");
}

TEST_F(PostProcessingTest, MissingDepthTargetFailsTheDepthScene)
{
    start(1, 0);
    // This frame makes the buffers that bloom uses, so turning depth on afterwards leaves the
    // depth image as the missing target.
    ASSERT_TRUE(rig.frame());
    set(1, 1);
    rig.recording().failCreations(gfx::Result::OutOfVideoMemory, 100);
    EXPECT_TRUE(rig.frame());
    // A failure in the depth scene also switches bloom off, although bloom had worked in the frame
    // before.
    expectDisabled(rig, "Can't render deph scene");
    EXPECT_TRUE(rig.logged("Cant allocate procedure texture [procdepth]"));
}

} // namespace
} // namespace qm::test
