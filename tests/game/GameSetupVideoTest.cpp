#include "core/config/IniFile.h"
#include "game/GameSetup.h"
#include "platform/gfx/recording/RecordingFactory.h"
#include "render/RenderDevice.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>


namespace qm {
namespace {

std::unique_ptr<RenderDevice> connectedDevice(gfx::AdapterDescription card)
{
    auto device = std::make_unique<RenderDevice>(
        std::make_unique<gfx::RecordingFactory>(std::vector<gfx::AdapterDescription>{std::move(card)}));
    EXPECT_TRUE(device->connect());
    return device;
}

TEST(GameSetupVideo, InitCopiesDefaultsAndSetupIniIntoTheCurrentRow)
{
    test::LogCapture log;
    test::TempFolder folder;
    folder.makeFile("setup.ini", "[video]\nres_width = 800\nres_height = 600\nwater = low\n");
    const std::string setupIni = folder.engine("setup.ini");
    auto device = connectedDevice(gfx::AdapterDescription::fixedFunctionCard());
    IniFile config;
    GameSetup setup;
    setup.attachRenderDevice(device.get());
    setup.attachConfig(config, setupIni);
    setup.init(true);
    const VideoSettings& row = device->current();
    EXPECT_EQ(device->currentRowIndex(), 1);
    EXPECT_EQ(row.details, 0); // the fixed pipeline's default
    EXPECT_EQ(row.vSync, 2);
    EXPECT_EQ(row.res_width, 800);
    EXPECT_EQ(row.water, 0);
    EXPECT_EQ(setup.applied().video, row);
    EXPECT_EQ(setup.edited().video, row);
    EXPECT_EQ(device->row(0).res_width, 640); // the safe row stays
}

TEST(GameSetupVideo, WriteToConfigSavesTheVideoSection)
{
    auto device = connectedDevice(gfx::AdapterDescription::shaderModel2Card());
    IniFile config;
    GameSetup setup;
    setup.attachRenderDevice(device.get());
    setup.attachConfig(config, "unused");
    GameOptions options;
    setup.setDefaults(options);
    options.video.pp_bloom = 1;
    setup.writeToConfig(options);
    VideoSettings back;
    back.load(config, "video");
    EXPECT_EQ(back, options.video);
}

} // namespace
} // namespace qm
