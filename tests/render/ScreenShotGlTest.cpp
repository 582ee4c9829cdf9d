// The save-game capture on OpenGL (llvmpipe when headless): drawn, saved as PNG in memory and
// decoded again through libpng. Without a context the test fails.
#include "RenderCoreRig.h"

#include "render/image/ImageBuffer.h"
#include "render/proc/ProcSaveScreenShot.h"

#include <gmock/gmock.h>

namespace qm::test {
namespace {

TEST(ScreenShotGlTest, SaveCaptureIsAPngOfTheClearColourAt240By180)
{
    RenderCoreRig rig;
    VideoSettings row;
    row.windowMode = true;
    ASSERT_TRUE(rig.start(gfx::createDeviceFactory("opengl"), row, false)) << "no OpenGL device";
    rig.view.scene = nullptr;
    rig.core->skyColor = 0xFF204060;
    auto* save = dynamic_cast<ProcSaveScreenShot*>(rig.handler("procsavescreenshot"));
    ASSERT_NE(save, nullptr);
    ImageBuffer image;
    ASSERT_TRUE(save->capture(image));
    ASSERT_EQ(image.width(), 240);
    ASSERT_EQ(image.height(), 180);
    for (int32_t at : {0, 90 * 240 + 120, 240 * 180 - 1}) {
        const uint8_t* p = image.pixels() + at * image.bytesPerPixel();
        EXPECT_THAT(std::vector<uint8_t>(p, p + 3), ::testing::ElementsAre(0x60, 0x40, 0x20)) << at;
    }
}

} // namespace
} // namespace qm::test
