// Screenshot targets on the recording backend: captures at attachment, the save-game capture
// with its camera modes and messages, and the save-slot images.
#include "RenderCoreRig.h"

#include "render/image/ImageBuffer.h"
#include "render/proc/ProcSaveScreenShot.h"
#include "render/proc/RenderTargetContext.h"
#include "render/texture/TextureHandle.h"
#include "render/texture/TextureRegistry.h"

#include <gmock/gmock.h>

namespace qm::test {
namespace {

using ::testing::ElementsAre;

// The rig runs on the recording device while the hooks of the render target context write down
// what a capture asks for: modes lists the camera mode switches and kinds the camera view draws. A
// test sets the flags or the view, captures, and compares these lists.
struct ScreenShotTest : ::testing::Test {
    void SetUp() override
    {
        VideoSettings row;
        row.res_width = 800;
        row.res_height = 600;
        ASSERT_TRUE(rig.startRecording(row, false));
        rig.core->textures().allocateAll(); // attachments allocate from now on
        RenderTargetContext& c = rig.core->renderTargets();
        // Stores the new mode and returns the old one, as the capture needs that value to switch
        // back. Both the switch and the return therefore end up in modes.
        c.overrideCameraMode = [this](int32_t mode) {
            modes.push_back(mode);
            const int32_t previous = rig.view.cameraMode;
            rig.view.cameraMode = mode;
            return previous;
        };
        c.renderCameraView = [this](int32_t kind) { kinds.push_back(kind); };
        // Reads the member at the time of the call, so a test can change flags between captures.
        c.engineFlags = [this] { return flags; };
    }
    ProcSaveScreenShot& save(const char* name = "procsavescreenshot")
    {
        return *dynamic_cast<ProcSaveScreenShot*>(rig.handler(name));
    }
    // Attaches a handle by name and keeps it.
    void attach(const char* name)
    {
        // Kept behind a pointer so that the handle does not move when the vector grows.
        handles.push_back(std::make_unique<TextureHandle>());
        handles.back()->init(name, TextureHandle::kFlat, 0, 0, 0);
        ASSERT_TRUE(handles.back()->allocateDefault(0, false));
    }
    // Lets go of the handles while the rig they were allocated from is still alive.
    void TearDown() override
    {
        for (auto& h : handles)
            h->release(true);
    }

    RenderCoreRig rig;
    std::vector<std::unique_ptr<TextureHandle>> handles;
    std::vector<int32_t> modes;
    std::vector<int32_t> kinds;
    uint32_t flags = 0;
};

// Despite the name the bytes count up from 0 and wrap after 255, four for each pixel. Note that
// setSize() takes the height before the width.
ImageBuffer solidImage(int32_t width, int32_t height)
{
    ImageBuffer image;
    image.setSize(true, height, width);
    for (int32_t i = 0; i < width * height * 4; ++i)
        image.pixels()[i] = uint8_t(i);
    return image;
}

TEST_F(ScreenShotTest, EveryAttachmentToTheScreenShotCapturesTheView)
{
    int drawn = 0;
    rig.scene.sky = [&] { ++drawn; };
    rig.mark();
    attach("procScreenShot");
    attach("procScreenShot");
    // The second attachment must draw again although the texture already exists; the full-screen
    // target in the next test captures just once. The size stays 640 x 480 with a video mode of
    // 800 x 600.
    EXPECT_EQ(drawn, 2);
    EXPECT_EQ(rig.calls("beginScene").size(), 2u);
    EXPECT_EQ(rig.handler("procscreenshot")->referenceCount(), 2);
    gfx::SurfaceDesc desc;
    ASSERT_EQ(rig.textureOf("procscreenshot")->getLevelDesc(0, desc), gfx::Result::Ok);
    EXPECT_EQ(desc.width, 640u);
    EXPECT_EQ(desc.height, 480u);
}

TEST_F(ScreenShotTest, FullScreenShotCapturesOnce)
{
    rig.mark();
    attach("procFullScreenShot");
    attach("procFullScreenShot");
    EXPECT_EQ(rig.calls("beginScene").size(), 1u);
}

// Inputs of one capture and the mode switches it should cause. The second number in modes equals
// cameraMode, as the capture has to restore what it found.
struct ModeCase {
    bool is2d;
    uint32_t flags;
    int32_t cameraMode;
    std::vector<int32_t> modes;
};

TEST_F(ScreenShotTest, SaveCaptureSwitchesTheCameraModeAndBack)
{
    const ModeCase cases[] = {
        {true, 0x00, 1, {9, 1}},    // a 2D game draws in its flat mode
        {false, 0x20, 4, {1, 4}},   // the game camera
        {false, 0x30, 4, {10, 4}},  // a command list plays: the real mode comes back, not 11
        {false, 0x00, 2, {10, 2}},
    };
    for (const ModeCase& c : cases) {
        // The lists grow with each capture, so they are emptied before the next case.
        modes.clear();
        kinds.clear();
        rig.core->renderTargets().is2d = c.is2d;
        flags = c.flags;
        rig.view.cameraMode = c.cameraMode;
        ImageBuffer image;
        ASSERT_TRUE(save().capture(image));
        EXPECT_EQ(modes, c.modes);
        EXPECT_THAT(kinds, ElementsAre(2));
        EXPECT_EQ(image.width(), 240);
        EXPECT_EQ(image.height(), 180);
    }
    EXPECT_EQ(rig.textsWith("Generate screen shot for save game").size(), 4u);
    // A named screen draws the camera view as a flat screen.
    rig.core->renderTargets().screenNamed = [] { return true; };
    ImageBuffer image;
    ASSERT_TRUE(save().capture(image));
    // kinds still holds the 2 of the last case, so only its newest element is compared.
    EXPECT_EQ(kinds.back(), 7);
}

TEST_F(ScreenShotTest, SaveCaptureWithoutASceneIsTheClearColour)
{
    // With no scene there is no camera to switch, so modes stays empty and the target keeps its
    // clear colour.
    rig.view.scene = nullptr;
    ImageBuffer image;
    ASSERT_TRUE(save().capture(image));
    EXPECT_TRUE(modes.empty());
    ASSERT_EQ(image.width(), 240);
    ASSERT_EQ(image.height(), 180);
    // Row 90, column 120 is the middle of the 240 x 180 picture.
    const uint8_t* p = image.pixels() + (90 * 240 + 120) * image.bytesPerPixel();
    EXPECT_THAT(std::vector<uint8_t>(p, p + 3), ElementsAre(0x80, 0x60, 0x40)); // 0xFF406080, blue first
    EXPECT_FALSE(rig.textsWith("Generate screen shot").size());
}

TEST_F(ScreenShotTest, FailedPngSaveKeepsTheCallersImage)
{
    // After the draw the target's lock and the read-back surface of the save both fail.
    rig.core->renderTargets().renderCameraView = [this](int32_t) {
        // Both failures are armed from inside the draw and for one call each, so they hit the save
        // that follows and not the preparation of the target.
        rig.recording().answerStillDrawing(1);
        rig.recording().failCreations(gfx::Result::OutOfVideoMemory, 1);
    };
    // At 4 x 2 the caller's image cannot be mistaken for a 240 x 180 capture.
    ImageBuffer image = solidImage(4, 2);
    EXPECT_FALSE(save().capture(image));
    EXPECT_TRUE(rig.logged("Can't save screen shoot to file in memory"));
    EXPECT_EQ(image.width(), 4);
    EXPECT_EQ(image.height(), 2);
}

TEST_F(ScreenShotTest, ALostDeviceDrawsNoSavePicture)
{
    rig.recording().loseDevice();
    ImageBuffer image = solidImage(4, 2);
    EXPECT_FALSE(save().capture(image));
    EXPECT_TRUE(kinds.empty());
    EXPECT_EQ(image.width(), 4);
}

TEST_F(ScreenShotTest, SlotImageIsKeptAcrossUnloadsAndAnEmptyImageKeepsIt)
{
    ProcSaveScreenShot& slot = save("procsavescreenshot1");
    ImageBuffer empty;
    // An empty image is accepted without error and creates no texture.
    EXPECT_TRUE(slot.setImage(empty));
    EXPECT_EQ(slot.texture(), nullptr);

    ASSERT_TRUE(slot.setImage(solidImage(8, 4)));
    ASSERT_NE(slot.texture(), nullptr);
    // The image passed in has four bytes per pixel; the slot keeps three.
    EXPECT_EQ(slot.image().bytesPerPixel(), 3);
    // Asks the slot for its texture on each call, because the object may have been replaced in
    // between.
    auto size = [&] {
        gfx::SurfaceDesc desc;
        static_cast<gfx::Texture*>(slot.texture())->getLevelDesc(0, desc);
        return std::vector<uint32_t>{desc.width, desc.height};
    };
    EXPECT_THAT(size(), ElementsAre(8u, 4u));

    EXPECT_TRUE(slot.setImage(empty));
    ASSERT_NE(slot.texture(), nullptr);
    EXPECT_THAT(size(), ElementsAre(8u, 4u));

    // After the unload, attaching by name has to rebuild the 8 x 4 texture from the image the slot
    // kept.
    slot.unload();
    attach("procSaveScreenShot1");
    ASSERT_NE(slot.texture(), nullptr);
    EXPECT_THAT(size(), ElementsAre(8u, 4u));
}

} // namespace
} // namespace qm::test
