// The render targets on the recording backend: sizes, second allocations, missing sources,
// the shadow texture's downgrades, shared textures, the mirror's request and the rain map.
#include "RenderCoreRig.h"

#include "render/RenderSettings.h"
#include "render/proc/ProcDeph.h"
#include "render/proc/ProcHDR.h"
#include "render/proc/MirrorPass.h"
#include "render/proc/ProcMirror.h"
#include "render/image/ImageBuffer.h"
#include "render/proc/ProcRainMap.h"
#include "render/proc/ProcShadow.h"
#include "render/proc/RenderTargetContext.h"
#include "render/texture/TextureHandle.h"

#include <gmock/gmock.h>

namespace qm::test {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatNear;
using ::testing::Pointwise;

// Starts each test on a recording device with an 800x600 back buffer and detail level 1, which the
// expected sizes below derive from. The render settings are shared beyond the fixture, so they are
// saved before the start and put back afterwards; otherwise a test that changes the shadow minimum
// would affect later ones.
struct RenderTargetTest : ::testing::Test {
    void SetUp() override
    {
        saved = renderSettings();
        VideoSettings row;
        row.res_width = 800;
        row.res_height = 600;
        row.details = 1;
        ASSERT_TRUE(rig.startRecording(row, false));
    }
    void TearDown() override { renderSettings() = saved; }

    // Looks a target up by its registered name and checks by dynamic_cast that it really is a T;
    // the name is printed when it is not.
    template <typename T>
    T& target(const char* name)
    {
        auto* t = dynamic_cast<T*>(rig.handler(name));
        EXPECT_NE(t, nullptr) << name;
        return *t;
    }
    // Describes the top mip level. The target must already have its texture, as the pointer is
    // used directly.
    gfx::SurfaceDesc level0(const char* name)
    {
        gfx::SurfaceDesc desc;
        EXPECT_EQ(rig.textureOf(name)->getLevelDesc(0, desc), gfx::Result::Ok);
        return desc;
    }

    RenderSettings saved;
    RenderCoreRig rig;
};

// Targets exist by name from the start, but their textures are only made on allocation or drawing,
// so a registered handler with a null texture is a normal state.
TEST_F(RenderTargetTest, EveryTargetIsRegisteredWithoutATexture)
{
    for (const char* name : {"procscreenshot", "procfullscreenshot", "procsavescreenshot", "procsavescreenshot0",
                             "procsavescreenshot3", "procdepth", "prochdr1", "prochdr2", "prochdr3", "procshadowblur1",
                             "procshadowblur2", "procmirror", "procshadow", "procrainmap"}) {
        DXTextureHandler* h = rig.handler(name);
        ASSERT_NE(h, nullptr) << name;
        EXPECT_EQ(h->kindId(), DXTextureHandler::kProcedural);
        EXPECT_EQ(h->texture(), nullptr) << name;
    }
}

TEST_F(RenderTargetTest, DepthTargetIsTheBackBufferSizeAndRefusesASecondAllocation)
{
    ProcDeph& depth = target<ProcDeph>("procdepth");
    ASSERT_TRUE(depth.allocate());
    EXPECT_EQ(level0("procdepth").width, 800u);
    EXPECT_EQ(level0("procdepth").height, 600u);
    // A second allocation is refused and logged rather than replacing the texture.
    EXPECT_FALSE(depth.allocate());
    EXPECT_TRUE(rig.logged("Can't twice allocate procdepth texture"));
}

TEST_F(RenderTargetTest, DepthImageIsClearedToTheFarDepthAndDrawnByTheCamera)
{
    int drawn = 0;
    rig.core->renderTargets().drawDepthOfFieldDepth = [&] { ++drawn; };
    rig.core->renderTargets().sceneRenderSettings[4] = 0.25f;
    rig.mark();
    // No allocate() comes first: render() makes the missing texture itself.
    ASSERT_TRUE(target<ProcDeph>("procdepth").render());
    EXPECT_EQ(drawn, 1);
    const auto clears = rig.calls("clear");
    ASSERT_EQ(clears.size(), 1u);
    // The far depth 0.25 becomes a byte repeated in all four channels: 0.25 * 255 = 63.75, cut to
    // 63, which is 0x3F. Rounding to nearest would give 0x40.
    EXPECT_THAT(clears[0], ::testing::HasSubstr("0x3F3F3F3F"));
    // Without a camera there is nothing to draw.
    rig.view.scene = nullptr;
    EXPECT_FALSE(target<ProcDeph>("procdepth").render());
}

TEST_F(RenderTargetTest, BloomBuffersAtTheDefaultSizeAreHalfTheBackBuffer)
{
    ASSERT_TRUE(target<ProcHDR>("prochdr2").allocate());
    EXPECT_EQ(level0("prochdr2").width, 400u);
    EXPECT_EQ(level0("prochdr2").height, 300u);
    EXPECT_EQ(level0("prochdr2").format, gfx::Format::A8R8G8B8);
    EXPECT_FALSE(target<ProcHDR>("prochdr2").allocate());
    EXPECT_TRUE(rig.logged("Can't twice allocate prochdr2 texture"));
}

TEST_F(RenderTargetTest, BrightPassFromAnUnallocatedSourceNamesTheTarget)
{
    TextureHandle source;
    source.init("ProcHDR1", TextureHandle::kFlat, 0, 0, 0);
    EXPECT_FALSE(target<ProcHDR>("prochdr3").brightPass(source));
    // The handle allocates, but the target behind it still has no texture to read from, so blur()
    // fails just as brightPass() did. Both messages name the target being drawn, prochdr3, and not
    // the source.
    ASSERT_TRUE(source.allocateDefault(TextureHandle::kNoMipFilter, false));
    EXPECT_FALSE(target<ProcHDR>("prochdr3").blur(source, 1.0f, 0.0f));
    EXPECT_EQ(rig.textsWith("source not allocated"),
              std::vector<std::string>(2, "Can't generate [prochdr3] procedure texture: source not allocated"));
    source.release(true);
}

TEST_F(RenderTargetTest, FailingCreationHalvesTheTargetUntilItFits)
{
    // Only the first two creations fail: 400x300 and 200x150 are refused, and the third try at
    // 100x75 succeeds. The texture is then smaller than asked for, yet allocate() still reports
    // success.
    rig.recording().failCreations(gfx::Result::OutOfVideoMemory, 2);
    ASSERT_TRUE(target<ProcHDR>("prochdr1").allocate());
    EXPECT_EQ(level0("prochdr1").width, 100u);
    EXPECT_EQ(level0("prochdr1").height, 75u);
    EXPECT_THAT(rig.textsWith("Reduce image"), ElementsAre("Reduce image [prochdr1] size to 200x150",
                                                            "Reduce image [prochdr1] size to 100x75"));
}

TEST_F(RenderTargetTest, TargetThatCannotBeMadeIsNotDrawnInto)
{
    ProcHDR& hdr = target<ProcHDR>("prochdr2");
    // begin() does not allocate on demand; without a texture it refuses and logs.
    EXPECT_FALSE(hdr.begin(true));
    EXPECT_TRUE(rig.logged("First allocate render target texture, then render"));
    rig.recording().failCreations(gfx::Result::OutOfVideoMemory, 100);
    EXPECT_FALSE(hdr.allocate());
    // Halving rounds down: 400x300, 200x150, 100x75, 50x37, 25x18, 12x9. That makes five
    // reductions, and the final error is logged once, not once per size.
    EXPECT_EQ(rig.textsWith("Reduce image").size(), 5u); // 200x150 down to 12x9
    EXPECT_TRUE(rig.logged("Can't reduce image [prochdr2] more"));
    EXPECT_EQ(rig.textsWith("Cannot allocate texture [prochdr2]").size(), 1u);
    EXPECT_TRUE(rig.logged("Cant allocate procedure texture [prochdr2]"));
    EXPECT_EQ(hdr.texture(), nullptr);
}

TEST_F(RenderTargetTest, ShadowTextureStepsDownByQuartersToTheMinimum)
{
    ProcShadow& shadow = target<ProcShadow>("procshadow");
    // Each failure takes three quarters of the size: 1024, 768, 576, 432, 324. The next step, 243,
    // falls under the minimum, so it is only reported and not offered as another downgrade.
    shadow.setRequestedSize(1024, 1024);
    rig.recording().failCreations(gfx::Result::OutOfVideoMemory, 1000);
    EXPECT_FALSE(shadow.renderCasters());
    EXPECT_THAT(rig.textsWith("shadow casters texture"),
                ElementsAre("Fail to allocate shadow casters texture. Try downgrade to [768x768]",
                            "Fail to allocate shadow casters texture. Try downgrade to [576x576]",
                            "Fail to allocate shadow casters texture. Try downgrade to [432x432]",
                            "Fail to allocate shadow casters texture. Try downgrade to [324x324]",
                            "Fail to allocate shadow casters texture [243x243]"));
    // The failure leaves the target free: once the device has room the next frame draws.
    rig.recording().failCreations(gfx::Result::Ok, 0);
    EXPECT_TRUE(shadow.renderCasters());
    // The downgrades did not touch the requested size: the next attempt starts from 1024 again and
    // not from the last size tried.
    EXPECT_EQ(shadow.width(), 1024u);
}

TEST_F(RenderTargetTest, ShadowMinimumOfZeroStopsBelowEight)
{
    // A minimum of 0 must not let the downgrade go on without end; renderCasters() still gives up
    // and returns false.
    renderSettings().shadow_texture_min_size = 0;
    ProcShadow& shadow = target<ProcShadow>("procshadow");
    shadow.setRequestedSize(100, 100);
    rig.recording().failCreations(gfx::Result::OutOfVideoMemory, 1000);
    EXPECT_FALSE(shadow.renderCasters());
    EXPECT_EQ(rig.textsWith("shadow casters texture").back(), "Fail to allocate shadow casters texture [4x4]");
}

TEST_F(RenderTargetTest, RequestedShadowDrawsTheCastersOnceAndSharesIntoTheBlurBuffer)
{
    int casters = 0;
    rig.core->renderTargets().renderShadowCasters = [&] { ++casters; };
    ProcShadow& shadow = target<ProcShadow>("procshadow");
    shadow.setRequestedSize(512, 256);
    // Without a request allocate() succeeds but draws nothing, so callers cannot take true to mean
    // that the casters were drawn.
    EXPECT_TRUE(shadow.allocate()); // not requested
    EXPECT_EQ(casters, 0);
    // A request is good for one drawing: the next allocate() draws the casters and clears the
    // flag.
    shadow.request();
    EXPECT_TRUE(shadow.allocate());
    EXPECT_EQ(casters, 1);
    EXPECT_FALSE(shadow.requested());
    EXPECT_EQ(shadow.width(), 512u);
    EXPECT_EQ(level0("procshadow").format, gfx::Format::A8);

    ProcHDR& blur = target<ProcHDR>("procshadowblur1");
    // With true only the size and format are passed on, and the blur buffer still has no texture
    // of its own. With false, below, it gets the shadow's texture itself.
    DXTextureHandler::shareInto(shadow, blur, true);
    EXPECT_EQ(blur.requestedWidth(), 512u);
    EXPECT_EQ(blur.requestedHeight(), 256u);
    EXPECT_EQ(blur.mapFormat(), gfx::Format::A8);
    EXPECT_EQ(blur.texture(), nullptr);
    DXTextureHandler::shareInto(shadow, blur, false);
    EXPECT_EQ(blur.texture(), shadow.texture());
    // The shared texture outlives the shadow's release of it.
    shadow.unload();
    // The blur buffer keeps the texture alive after the shadow lets go, so it has to be unloaded
    // as well.
    EXPECT_NE(blur.texture(), nullptr);
    blur.unload();
}

TEST_F(RenderTargetTest, MirrorRendersOnlyWhenRequestedAboutItsPlane)
{
    RenderTargetContext& context = rig.core->renderTargets();
    std::vector<float> plane;
    int restored = 0, steps = 0;
    context.captureFrameStep = [&] { ++steps; };
    context.reflectCamera = [&](const float p[3], const float n[3]) { plane = {p[0], p[1], p[2], n[0], n[1], n[2]}; };
    context.restoreCamera = [&] { ++restored; };
    bool secondaryDuring = false;
    // The sky hook runs in the middle of the reflection's drawing, which makes it the place to
    // sample the flag.
    rig.scene.sky = [&] { secondaryDuring = rig.core->secondaryRender; };
    ProcMirror& mirror = target<ProcMirror>("procmirror");
    // As with the shadow, allocating without a request succeeds and leaves the target without a
    // texture.
    EXPECT_TRUE(mirror.allocate());
    EXPECT_EQ(mirror.texture(), nullptr);

    const float point[3] = {1, 2, 3}, normal[3] = {0, 1, 0};
    // Setting the plane is also what requests the reflection; the next allocate() draws it and
    // uses the request up.
    mirror.setMirrorPlane(point, normal);
    EXPECT_TRUE(mirror.allocate());
    EXPECT_FALSE(mirror.requested());
    EXPECT_FALSE(mirror.busy());
    EXPECT_THAT(plane, ElementsAre(1, 2, 3, 0, 1, 0));
    // The camera is reflected for the drawing and must be put back exactly once, or the main view
    // would stay mirrored.
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(steps, 1);
    // Below detail level 2 the reflection is half the back buffer.
    EXPECT_EQ(mirror.width(), 400u);
    EXPECT_EQ(mirror.height(), 300u);
    // The secondary-render flag is set only while the reflection is drawn.
    EXPECT_TRUE(secondaryDuring);
    EXPECT_FALSE(rig.core->secondaryRender);
}

TEST_F(RenderTargetTest, RenderFrameDrawsTheRequestedReflection)
{
    ProcMirror& mirror = target<ProcMirror>("procmirror");
    const float point[3] = {0, 0, 0}, normal[3] = {0, 1, 0};
    mirror.setMirrorPlane(point, normal);
    // The test never calls allocate(): the frame itself finds the waiting request, draws the
    // reflection and clears it.
    ASSERT_TRUE(rig.frame());
    EXPECT_NE(mirror.texture(), nullptr);
    EXPECT_FALSE(mirror.requested());
}

TEST_F(RenderTargetTest, MirrorPassRunsOnlyWhileRequestedWithTheReflectionOn)
{
    ProcMirror& mirror = target<ProcMirror>("procmirror");
    EXPECT_FALSE(isMirrorActive(*rig.core));
    const float point[3] = {0, 0, 0}, normal[3] = {0, 1, 0};
    mirror.setMirrorPlane(point, normal);
    EXPECT_TRUE(isMirrorActive(*rig.core));
    // With the reflection switched off the request waits and nothing is drawn.
    rig.core->device().current().waterReflection = 0;
    EXPECT_FALSE(isMirrorActive(*rig.core));
    ASSERT_TRUE(rig.frame());
    EXPECT_EQ(mirror.texture(), nullptr);
    EXPECT_TRUE(mirror.requested());
    // The request made before the switch-off is still pending, so the next frame serves it without
    // a new setMirrorPlane().
    rig.core->device().current().waterReflection = 1;
    ASSERT_TRUE(rig.frame());
    EXPECT_NE(mirror.texture(), nullptr);
    EXPECT_FALSE(isMirrorActive(*rig.core));
}

TEST_F(RenderTargetTest, RainMapSeesTheGroundRectangleFromAbove)
{
    ProcRainMap& rain = target<ProcRainMap>("procrainmap");
    EXPECT_TRUE(rain.allocate());
    EXPECT_EQ(rain.texture(), nullptr);
    // The first two numbers are the centre in x and z, the next two the full width and depth: x
    // runs from 10 - 50 = -40 to 60, z from -20 - 25 = -45 to 5.
    rain.setMap(10.0f, -20.0f, 100.0f, 50.0f, 7);
    const gfx::Matrix m = rain.projection();
    // Multiplies the point as a row vector, so the translation sits in the matrix's last row.
    auto project = [&](float x, float y, float z) {
        return std::vector<float>{x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0],
                                  x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1],
                                  x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2],
                                  x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3]};
    };
    // Opposite corners of the box. The smallest x and z land at the top left (-1, 1), the largest
    // at the bottom right (1, -1). Height becomes depth downwards: y 1000 gives 0 and y -1000
    // gives 1. The last component stays 1, as the projection has no perspective.
    EXPECT_THAT(project(-40.0f, 1000.0f, -45.0f), Pointwise(FloatNear(1e-5f), {-1.0f, 1.0f, 0.0f, 1.0f}));
    EXPECT_THAT(project(60.0f, -1000.0f, 5.0f), Pointwise(FloatNear(1e-5f), {1.0f, -1.0f, 1.0f, 1.0f}));
    // render() makes the texture that allocate() above left out.
    ASSERT_TRUE(rain.render());
    EXPECT_EQ(level0("procrainmap").width, 2048u);
    // Read back: nothing drawn, so every texel keeps the clear's alpha 0.
    ImageBuffer image;
    ASSERT_TRUE(rain.capture(image));
    ASSERT_EQ(image.width(), 2048);
    ASSERT_EQ(image.height(), 2048);
    bool drawn = false;
    // Pixels are four bytes with alpha last, so the scan starts at byte 3 and steps by 4, ending
    // early at the first alpha that is not 0.
    for (int32_t at = 3; at < image.pixelByteCount() && !drawn; at += 4)
        drawn = image.pixels()[at] != 0;
    EXPECT_FALSE(drawn);
}

} // namespace
} // namespace qm::test
