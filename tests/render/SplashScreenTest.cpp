// The splash through the render core: the picture beside the program drawn as one overlay
// item in one presented frame, and nothing drawn without it.
#include "ImageMaker.h"
#include "core/config/IniFile.h"
#include "render/RecordingRenderer.h"
#include "render/RenderCore.h"
#include "render/texture/DXTextureHandler.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "ui/GuiSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace qm {
namespace {

// Members are destroyed in reverse order, so the core goes before the renderer whose device it
// refers to, and the log capture goes last.
struct SplashScreenTest : ::testing::Test {
    // Called by each test instead of from SetUp, so that a test can write the picture first. A
    // failed assertion here leaves only this function, not the test that called it.
    void start()
    {
        renderer = std::make_unique<test::RecordingRenderer>();
        core = std::make_unique<RenderCore>(*renderer->device);
        core->setOverlay(std::make_unique<GuiSystem>(core.get()));
        VideoSettings row;
        renderer->device->current() = row;
        ASSERT_TRUE(renderer->device->connect());
        ASSERT_TRUE(renderer->device->createDevice());
        IniFile config;
        // The device exists by now, and the core is brought up on it in stages: device, resources,
        // render objects.
        ASSERT_TRUE(core->initForDevice());
        ASSERT_TRUE(core->initResources(config));
        ASSERT_TRUE(core->allocateRenderObjects());
        core->setSplashFolder(folder.engine());
    }
    void writeSplash()
    {
        image::Texels t;
        t.width = 16;
        t.height = 16;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(image::makeDds("dxt1", t, 1, false, bytes));
        // The file goes under the default splash name, as the configuration used in start sets no
        // other.
        ASSERT_TRUE(image::writeFile(folder.native("splash_screen.dds"), bytes));
    }

    test::LogCapture log;
    test::TempFolder folder;
    std::unique_ptr<test::RecordingRenderer> renderer;
    std::unique_ptr<RenderCore> core;
};

TEST_F(SplashScreenTest, OneFrameWithTheSplashDrawn)
{
    writeSplash();
    start();
    // Set after start so that the calls counted below are those of showSplash and not those of the
    // setup.
    renderer->mark();
    EXPECT_TRUE(core->showSplash());
    EXPECT_EQ(renderer->calls({"present"}).size(), 1u);
    const auto draws = renderer->calls({"drawPrimitive"});
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_THAT(draws[0], ::testing::HasSubstr("TRIANGLELIST, 0, 2) -> OK"));
    DXTextureHandler* splash = core->textures().find("splash_screen");
    // The registry entry stays after the frame, though nothing refers to it any more.
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->referenceCount(), 0); // left to timed unloading
    EXPECT_EQ(core->overlay().findItem("splash").slot, 0u);
    core->shutdown();
}

TEST_F(SplashScreenTest, WithoutTheFileNothingIsDrawnAndTheFrameIsStillShown)
{
    // The picture is not written first, so the splash folder holds none.
    start();
    renderer->mark();
    // The result stays true without a picture, so callers cannot use it to tell whether the splash
    // was found.
    EXPECT_TRUE(core->showSplash());
    EXPECT_EQ(renderer->calls({"present"}).size(), 1u);
    EXPECT_TRUE(renderer->calls({"drawPrimitive"}).empty());
    core->shutdown();
}

TEST_F(SplashScreenTest, GeneratedMapsAreRegisteredWithTheRenderCore)
{
    start();
    EXPECT_NE(core->textures().find("procnormalizercubemap"), nullptr);
    EXPECT_NE(core->textures().find("procwhitemap"), nullptr);
    // The registry owned by the core is also the one that current() gives out.
    EXPECT_EQ(TextureRegistry::current(), &core->textures());
}

} // namespace
} // namespace qm
