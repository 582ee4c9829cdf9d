#include "core/config/IniFile.h"
#include "game/GameSetup.h"
#include "platform/gfx/recording/RecordingFactory.h"
#include "render/RenderDevice.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace qm {
namespace {

std::unique_ptr<RenderDevice> connectedDevice(gfx::AdapterDescription card)
{
    auto device = std::make_unique<RenderDevice>(
        std::make_unique<gfx::RecordingFactory>(std::vector<gfx::AdapterDescription>{std::move(card)}));
    EXPECT_TRUE(device->connect());
    return device;
}

// The options of a start whose setup.ini holds the text, over a connected device of the card,
// and what they logged.
struct SetupFromIni {
    SetupFromIni(const std::string& text, gfx::AdapterDescription card) : device(connectedDevice(std::move(card)))
    {
        folder.makeFile("setup.ini", text);
        setup.attachRenderDevice(device.get());
        setup.attachConfig(config, folder.engine("setup.ini"));
        setup.init(true);
    }
    bool logged(const std::string& part) const
    {
        const auto texts = log.texts();
        return std::any_of(texts.begin(), texts.end(),
                           [&part](const std::string& t) { return t.find(part) != std::string::npos; });
    }

    test::LogCapture log;
    test::TempFolder folder;
    std::unique_ptr<RenderDevice> device;
    IniFile config;
    GameSetup setup;
};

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

// A size no display mode has takes the desktop's, with a warning, so that the window and the
// device can be made; one within the desktop is left to the device.
TEST(GameSetupVideo, ASizeBeyondTheDisplayFromSetupIniTakesTheDesktops)
{
    struct Case {
        const char* width;
        const char* height;
        int32_t expectedWidth;
        int32_t expectedHeight;
    };
    const Case cases[] = {{"2147483647", "-2147483648", 1024, 768}, {"0", "600", 1024, 768},
                          {"1025", "768", 1024, 768},             {"1024", "769", 1024, 768},
                          {"800", "600", 800, 600},               {"400", "300", 400, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.width) + "x" + c.height);
        SetupFromIni s(std::string("[video]\nwindowMode = no\nres_width = ") + c.width + "\nres_height = " +
                           c.height + "\n",
                       gfx::AdapterDescription::fixedFunctionCard());
        EXPECT_EQ(s.device->current().res_width, c.expectedWidth);
        EXPECT_EQ(s.device->current().res_height, c.expectedHeight);
        EXPECT_EQ(s.setup.edited().video.res_width, c.expectedWidth);
        EXPECT_EQ(s.logged("can't be made by the display: the desktop resolution is used"), c.expectedWidth == 1024)
            << ::testing::PrintToString(s.log.texts());
    }
}

// setup.ini may hold any gamma: one outside -1..1 is taken as the nearer end, with a warning,
// so that the ramp is never all black or all white; text that is no number leaves the default.
TEST(GameSetupVideo, AGammaOutsideItsRangeFromSetupIniIsTakenAsTheNearerEnd)
{
    struct Case {
        const char* text;
        float expected;
        bool warned;
    };
    const Case cases[] = {{"-100", -1.0f, true},  {"100", 1.0f, true},   {"-1", -1.0f, false},
                          {"0.5", 0.5f, false},   {"-nan", 0.0f, false}, {"1.01", 1.0f, true},
                          {"99999999999999999999999999999999999999999999", 1.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetupFromIni s(std::string("[video]\ngamma = ") + c.text + "\n", gfx::AdapterDescription::shaderModel2Card());
        EXPECT_EQ(s.device->current().gamma, c.expected);
        EXPECT_EQ(s.setup.edited().video.gamma, c.expected);
        EXPECT_GT(s.device->gammaRamp().red[128], 0);
        EXPECT_LT(s.device->gammaRamp().red[128], 65535);
        EXPECT_EQ(s.logged("Video gamma"), c.warned) << ::testing::PrintToString(s.log.texts());
    }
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
