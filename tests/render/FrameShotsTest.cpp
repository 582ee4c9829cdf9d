// QM_FRAME_SHOTS: every n-th presented frame read back from the front buffer and written as
// a TGA picture, for the whole-program tests to look at what was drawn.
#include "RecordingRenderer.h"
#include "platform/gfx/Device.h"
#include "render/FrameShots.h"
#include "render/image/ImageBuffer.h"
#include "render/image/TgaCodec.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace qm {
namespace {

TEST(FrameShots, TheSettingIsEveryAndAFolderOrNothing)
{
    const struct {
        const char* setting;
        bool active;
    } cases[] = {
        {nullptr, false}, {"", false},       {"10:/tmp/shots", true}, {"1:x", true},
        {"0:x", false},   {"10", false},     {"10:", false},          {":x", false},
        {"ten:x", false}, {"-5:x", false},   {"1000001:x", false},    {"1000000:x", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FrameShots::fromSetting(c.setting).active(), c.active) << (c.setting ? c.setting : "null");
}

// Frames 0, 3 and 6 of eight are written, at the back buffer's size, showing the colour each
// was cleared to; past the limit nothing more is written.
TEST(FrameShots, EveryNthPresentedFrameIsWrittenAsItWasShown)
{
    test::TempFolder folder;
    test::RecordingRenderer r;
    VideoSettings row;
    row.res_width = 640;
    row.res_height = 480;
    ASSERT_TRUE(r.start(row));
    r.device->setFrameShots(FrameShots::fromSetting(("3:" + folder.native()).c_str()));
    gfx::Device& device = *r.device->device();
    for (uint32_t frame = 0; frame < 8; ++frame) {
        ASSERT_EQ(device.beginScene(), gfx::Result::Ok);
        ASSERT_EQ(device.clear({}, gfx::clearflag::Target, 0xFF000000u | frame * 0x10, 1.0f, 0), gfx::Result::Ok);
        ASSERT_TRUE(r.device->endSceneAndPresent());
    }
    for (uint32_t frame = 0; frame < 8; ++frame) {
        const std::string path = folder.native("frame-" + std::to_string(frame) + ".tga");
        ASSERT_EQ(std::filesystem::exists(path), frame % 3 == 0) << frame;
        if (frame % 3 != 0)
            continue;
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ImageBuffer image;
        ASSERT_TRUE(TgaCodec::loadTGA(bytes.data(), uint32_t(bytes.size()), image)) << frame;
        EXPECT_EQ(image.width(), 640);
        EXPECT_EQ(image.height(), 480);
        const uint8_t* last = image.pixels() + 479 * image.rowBytes() + 639 * image.bytesPerPixel();
        EXPECT_EQ(last[0], frame * 0x10) << frame; // blue
        EXPECT_EQ(last[1], 0) << frame;
    }

    test::TempFolder many;
    r.device->setFrameShots(FrameShots::fromSetting(("1:" + many.native()).c_str()));
    for (int32_t frame = 0; frame < FrameShots::kMaxShots + 5; ++frame) {
        ASSERT_EQ(device.beginScene(), gfx::Result::Ok);
        ASSERT_TRUE(r.device->endSceneAndPresent());
    }
    const auto files = std::distance(std::filesystem::directory_iterator(many.native()), {});
    EXPECT_EQ(files, FrameShots::kMaxShots);
}

} // namespace
} // namespace qm
