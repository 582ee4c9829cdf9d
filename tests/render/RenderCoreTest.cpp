/*
 * Drives the render core frame by frame over the recording backend and checks what reaches the
 * device, the passes and the overlay. Most tests share one fixture: start builds the renderer and
 * the core for a given card, the test changes the view that the core fetches, and renderFrame
 * followed by endSceneAndPresent makes one frame. Device loss is followed through both calls: the
 * frame fails first, and the present after it re-creates the device through the release and
 * restore handlers. The last tests need no device and check the camera mode tables and the reading
 * of the render settings.
 */
#include "core/config/IniFile.h"
#include "core/stream/MemoryStream.h"
#include "render/ObjectContext.h"
#include "render/RenderCoreRig.h"
#include "render/texture/TextureHandle.h"
#include "render/RecordingRenderer.h"
#include "ui/GuiSystem.h"
#include "render/RenderCore.h"
#include "render/RenderListScene.h"
#include "render/RenderSettings.h"
#include "render/proc/RenderTargetContext.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qm {
namespace {

using test::LogCapture;
using test::RecordingRenderer;

// Counts how often it is rendered. The counter is held by reference so that the test can still
// read it after the context has moved into an entry, and it must therefore outlive that entry.
class CountingContext : public ObjectContext {
public:
    explicit CountingContext(int32_t& calls) : calls_(calls) {}
    bool isActive() override { return true; }
    int32_t render(int32_t, int32_t, int32_t) override
    {
        ++calls_;
        return 0;
    }

private:
    int32_t& calls_;
};

struct RenderCoreTest : ::testing::Test {
    // Must return void, because the ASSERT macros leave the function with a plain return. The
    // device is created before the core initialises anything on it.
    void start(gfx::AdapterDescription card, int32_t width, int32_t height)
    {
        renderer = std::make_unique<RecordingRenderer>(std::vector<gfx::AdapterDescription>{card});
        core = std::make_unique<RenderCore>(*renderer->device);
        core->setOverlay(std::make_unique<GuiSystem>(core.get()));
        VideoSettings row;
        row.res_width = width;
        row.res_height = height;
        // Connecting happens inside this expression, because the fixed-pipeline flag is read right
        // after it: a fixed-pipeline card gets detail level 0, another card 2.
        row.details = renderer->device->connect() && renderer->device->fixedPipelineFlag() ? 0 : 2;
        renderer->device->current() = row;
        ASSERT_TRUE(renderer->device->createDevice());
        IniFile config;
        ASSERT_TRUE(core->initForDevice());
        ASSERT_TRUE(core->initResources(config));
        ASSERT_TRUE(core->allocateRenderObjects());
        core->setViewSource([this] { return view; });
    }

    LogCapture log;
    // Declared before the core, which is built on this renderer's device, so that the core is
    // destroyed first.
    std::unique_ptr<RecordingRenderer> renderer;
    std::unique_ptr<RenderCore> core;
    FrameView view;
};

TEST_F(RenderCoreTest, FixedCardFrameClearsPillarBoxesLoadsTheRampAndPresents)
{
    start(gfx::AdapterDescription::fixedFunctionCard(), 800, 600);
    for (int frame = 0; frame < 2; ++frame) {
        renderer->mark();
        EXPECT_TRUE(core->renderFrame());
        EXPECT_TRUE(renderer->device->endSceneAndPresent());
        std::vector<std::string> calls;
        for (const std::string& line : renderer->calls({"beginScene", "setViewport", "clear", "setGammaRamp",
                                                        "endScene", "present"}))
            calls.push_back(line.substr(0, line.find(" -> ")));
        ASSERT_EQ(calls.size(), 7u);
        // A clear reaches no further than the current viewport, so the whole 800x600 is set first
        // and the side bars turn black too.
        EXPECT_EQ(calls[1], "setViewport({0 0 800x600 z=0..1})");
        EXPECT_EQ(calls[2], "clear([], 0x00000003, 0x00000000, 1, 0)");
        // The picture is 600 * 5 / 4 = 750 wide, which leaves (800 - 750) / 2 = 25 columns on
        // either side.
        EXPECT_EQ(calls[3], "setViewport({25 0 750x600 z=0..1})");
        EXPECT_EQ(calls[4].rfind("setGammaRamp(", 0), 0u);
        EXPECT_EQ(calls[5], "endScene()");
        EXPECT_EQ(calls[6], "present(null, null)");
    }
    EXPECT_EQ(core->framesRendered(), 2);
}

TEST_F(RenderCoreTest, AllocationCreatesTheDeclarationsAndTheSharedStillFrameBufferOnce)
{
    start(gfx::AdapterDescription::shaderModel2Card(), 1024, 768);
    EXPECT_TRUE(core->allocated());
    EXPECT_NE(core->declarations().declaration(6), nullptr);
    EXPECT_TRUE(core->overlay().hasVertexBuffer());
    // A second call still answers true; the still-frame buffer is not made again, and the log says
    // so.
    EXPECT_TRUE(core->allocateRenderObjects());
    const auto texts = log.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Can't allocate stillframe twice"), texts.end());
    core->deallocate();
    EXPECT_FALSE(core->allocated());
    EXPECT_EQ(core->declarations().declaration(6), nullptr);
    // A frame that finds the objects released allocates them again.
    EXPECT_TRUE(core->renderFrame());
    EXPECT_TRUE(core->allocated());
    EXPECT_TRUE(renderer->device->endSceneAndPresent());
}

TEST_F(RenderCoreTest, StillframeModeKeepsTheActiveListAndDrawsNoScene)
{
    start(gfx::AdapterDescription::shaderModel2Card(), 1024, 768);
    int32_t calls = 0;
    RenderListEntry entry(std::make_unique<CountingContext>(calls));
    core->renderList().add(entry);
    RenderListScene scene;
    view.scene = &scene;
    view.cameraMode = RenderCore::kStillframeMode;
    ASSERT_TRUE(core->renderFrame());
    renderer->device->endSceneAndPresent();
    EXPECT_EQ(calls, 0);
    // The entry was added before the still frame but has not reached the active list. The next
    // frame in mode 1 renders it, which takes the count from 0 to 1.
    EXPECT_EQ(core->renderList().active().first, nullptr);
    view.cameraMode = 1;
    ASSERT_TRUE(core->renderFrame());
    renderer->device->endSceneAndPresent();
    EXPECT_EQ(calls, 1);
}

TEST_F(RenderCoreTest, FrameHandsTheViewsSceneCameraSkyAndSceneValuesToThePasses)
{
    start(gfx::AdapterDescription::shaderModel2Card(), 1024, 768);
    float values[MaterialEnvironment::kSceneRenderSettings] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    core->materials().sceneRenderSettings = values;
    RenderListScene scene;
    TextureHandle sky;
    view.scene = &scene;
    view.hasCamera = true;
    view.skyTexture = &sky;
    ASSERT_TRUE(core->renderFrame());
    renderer->device->endSceneAndPresent();
    EXPECT_TRUE(core->materials().hasScene);
    EXPECT_TRUE(core->materials().hasCamera);
    EXPECT_EQ(core->materials().skyTexture, &sky);
    // The targets count depth of field (1..4) and bright pass (5..7) from 1.
    const float* targets = core->renderTargets().sceneRenderSettings;
    // values[0] arrives at targets[1], so with the numbers above targets[1] to targets[7] hold 1
    // to 7. The values after the seventh are not compared.
    EXPECT_EQ(std::vector<float>(targets + 1, targets + 8), std::vector<float>(values, values + 7));

    // Without a scene nothing of it stays behind for the passes.
    view = FrameView{};
    // Camera and sky are set without a scene on purpose: the core has to drop both and not pass
    // them on.
    view.hasCamera = true;
    view.skyTexture = &sky;
    ASSERT_TRUE(core->renderFrame());
    renderer->device->endSceneAndPresent();
    EXPECT_FALSE(core->materials().hasScene);
    EXPECT_FALSE(core->materials().hasCamera);
    EXPECT_EQ(core->materials().skyTexture, nullptr);
    // The array is local to this test while the core lives on in the fixture, so the pointer is
    // cleared before the array goes.
    core->materials().sceneRenderSettings = nullptr;
}

TEST_F(RenderCoreTest, LostDeviceEndsTheFrameEarly)
{
    start(gfx::AdapterDescription::shaderModel2Card(), 1024, 768);
    renderer->recording().loseDevice();
    renderer->mark();
    EXPECT_FALSE(core->renderFrame());
    EXPECT_TRUE(renderer->calls({"beginScene"}).empty());
}

TEST_F(RenderCoreTest, ForcedDeviceLossIsRecoveredAndFramesGoOn)
{
    start(gfx::AdapterDescription::shaderModel2Card(), 1024, 768);
    // As the program wires it: the core's device data goes before the old device, and comes
    // back after the new one.
    renderer->device->setRecreateHandlers([this] { core->deallocate(); },
                                          [this] {
                                              core->allocateRenderObjects();
                                              return core->allocateAll(1);
                                          });
    renderer->recording().loseDevice();
    renderer->mark();
    EXPECT_FALSE(core->renderFrame());
    EXPECT_FALSE(renderer->device->endSceneAndPresent()); // re-created here
    EXPECT_EQ(renderer->calls({"factory.createDevice"}).size(), 1u);
    EXPECT_TRUE(core->allocated());
    // The cache must point at the new device, or later states would go to the destroyed one.
    EXPECT_EQ(core->stateCache().device(), renderer->device->device());
    EXPECT_NE(core->declarations().declaration(6), nullptr);
    renderer->mark();
    EXPECT_TRUE(core->renderFrame());
    EXPECT_TRUE(renderer->device->endSceneAndPresent());
    EXPECT_EQ(renderer->calls({"present"}).size(), 1u);
}

// The program's wiring under a forced loss, with a referenced procedural map and the bloom
// targets in use: nothing may reach the destroyed device, and both come back on the new one.
TEST(RenderCoreDeviceLoss, RecreationRepointsEveryHolderBeforeAllocating)
{
    test::RenderCoreRig rig;
    VideoSettings row;
    row.windowMode = true;
    // Bloom is on so that the first frame gives prochdr3 a texture, which then has to come back
    // after the loss.
    row.pp_bloom = 1;
    ASSERT_TRUE(rig.startRecording(row));
    rig.device->setRecreateHandlers([&rig] { rig.core->deallocate(); },
                                    [&rig] { return rig.core->restoreAfterRecreate(); });
    TextureHandle white;
    white.init("procWhiteMap", 0, 1, 1, 0);
    ASSERT_TRUE(white.allocate(1, 0, 0, false));
    ASSERT_TRUE(rig.frame());
    ASSERT_NE(rig.textureOf("prochdr3"), nullptr);

    rig.recording().loseDevice();
    EXPECT_FALSE(rig.core->renderFrame());
    // Marked after the failed frame, so the createTexture calls found below belong to the
    // re-creation.
    rig.mark();
    EXPECT_FALSE(rig.device->endSceneAndPresent()); // re-created here
    ASSERT_EQ(rig.device->state(), RenderDevice::kUsable);
    // Maps are created on the device named in this environment, so the pointer has to change
    // before the restore allocates them again.
    EXPECT_EQ(rig.core->textures().environment().device, rig.device->device());
    EXPECT_NE(white.handler()->texture(), nullptr);
    EXPECT_FALSE(rig.calls("createTexture").empty());
    EXPECT_TRUE(rig.frame());
    EXPECT_NE(rig.textureOf("prochdr3"), nullptr);
    EXPECT_NE(rig.overlayItem("hdr_effect_bloom"), nullptr);
    white.release(false);
}

TEST_F(RenderCoreTest, SplashShowsOneStillFrameOverTheVirtualScreen)
{
    start(gfx::AdapterDescription::shaderModel2Card(), 1024, 768);
    renderer->mark();
    EXPECT_TRUE(core->showSplash());
    EXPECT_EQ(renderer->calls({"present"}).size(), 1u);
    // With no items left in the overlay the lookup answers slot 0: the splash does not stay behind
    // for the frames that follow.
    EXPECT_EQ(core->overlay().findItem("splash").slot, 0u);
    EXPECT_EQ(core->overlay().itemCount(), 0u);
}

TEST(RenderCoreModes, GameModeTables)
{
    for (int32_t mode = 0; mode < RenderCore::kCameraModes; ++mode) {
        EXPECT_EQ(RenderCore::refreshes(mode), mode != RenderCore::kStillframeMode) << mode;
        EXPECT_EQ(RenderCore::showsScene(mode), mode != RenderCore::kStillframeMode) << mode;
    }
    // Indexed by camera mode, one kind for each of the twelve modes. The table has to grow with
    // kCameraModes, or the loop below reads past its end.
    const int32_t kinds[] = {2, 4, 4, 4, 6, 0, 1, 1, 2, 7, 8, 5};
    for (int32_t mode = 0; mode < RenderCore::kCameraModes; ++mode)
        EXPECT_EQ(RenderCore::sceneKind(mode), kinds[mode]) << mode;
    EXPECT_EQ(RenderCore::effectiveMode(9, true), RenderCore::kPlayerMode);
    EXPECT_EQ(RenderCore::effectiveMode(9, false), 9);
    // 12 is one past the last entry of the table above, and a mode out of range answers false.
    EXPECT_FALSE(RenderCore::refreshes(12));
}

TEST(RenderSettingsReader, DefaultsAndConfiguredValues)
{
    IniFile empty;
    renderSettings() = RenderSettings{};
    // Set to true beforehand, so that the false expected below has to come from the read and not
    // from the default.
    renderSettings().HDR_disable_downscale = true;
    readRenderSettings(empty);
    EXPECT_FLOAT_EQ(renderSettings().shadow_offset, 0.007f);
    EXPECT_FLOAT_EQ(renderSettings().HDR_bloom_offset, 2.0f);
    EXPECT_FLOAT_EQ(renderSettings().HDR_bloor_offset, 1.0f);
    EXPECT_FALSE(renderSettings().HDR_disable_downscale); // an absent boolean is false
    EXPECT_FLOAT_EQ(renderSettings().shadow_blur_offset, 2.5f);
    EXPECT_EQ(renderSettings().shadow_texture_max_width, 4096);

    IniFile config;
    const std::string text = "[render]\nshadow_offset = 0.01\nHDR_disable_bloom_blur = yes\n[shadow]\n"
                             "shadow_soft_texture_max = 512\n";
    MemoryStream stream(text.data(), int32_t(text.size()));
    ASSERT_EQ(config.parse(stream, true), 1);
    readRenderSettings(config);
    EXPECT_FLOAT_EQ(renderSettings().shadow_offset, 0.01f);
    EXPECT_TRUE(renderSettings().HDR_disable_bloom_blur);
    EXPECT_EQ(renderSettings().shadow_soft_texture_max, 512);
    // The settings are shared by the whole process, so they are put back for the tests that run
    // later.
    renderSettings() = RenderSettings{};
}

} // namespace
} // namespace qm
