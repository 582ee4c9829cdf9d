/*
 * Checks how VideoSettings chooses device defaults, travels through an ini section and back, and
 * ties its resolution to an index on the device. Text goes through parse into an IniFile, load and
 * save move values between that and the settings, and written turns the result back into text for
 * comparison. Messages are checked through a LogCapture created before the calls that log. Tests
 * that ask the device about cards or resolutions connect the RecordingRenderer's device first.
 */
#include "core/config/IniFile.h"
#include "core/stream/MemoryStream.h"
#include "render/RecordingRenderer.h"
#include "render/VideoSettings.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qm {
namespace {

using test::LogCapture;
using test::RecordingRenderer;

// The assertion sits in a helper, so a failed parse marks the test as failed but returns only from
// here, and the caller carries on. With lock set, a later save must leave the parsed values alone.
void parse(IniFile& ini, const std::string& text, bool lock = false)
{
    MemoryStream stream(text.data(), int32_t(text.size()));
    ASSERT_EQ(ini.parse(stream, lock), 1);
}

std::string written(const IniFile& ini)
{
    MemoryStream stream;
    ini.writeAll(stream);
    // The length comes from the stream, so the text does not depend on a terminating null.
    return std::string(reinterpret_cast<const char*>(stream.data()), size_t(stream.size()));
}

// Matches a whole message, not a part of one, so the expected text must be complete.
bool logged(const LogCapture& log, const std::string& text)
{
    const auto texts = log.texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(VideoSettings, DeviceRowsStartWithTheSafeRowAndTheConstructorValues)
{
    RenderDevice device(nullptr);
    EXPECT_EQ(device.currentRowIndex(), 1);
    EXPECT_EQ(device.row(0).res_width, 640);
    EXPECT_EQ(device.row(0).res_height, 480);
    EXPECT_EQ(device.row(0).texture, 0);
    EXPECT_EQ(device.row(0).vSync, 1);
    // Row 0 differs from the constructor's values: its vSync is 1, where a fresh VideoSettings has
    // 2.
    EXPECT_EQ(device.row(1), VideoSettings{});
    EXPECT_EQ(device.row(2), VideoSettings{});
    EXPECT_EQ(VideoSettings{}.vSync, 2);
}

// One card and desktop flag with the values expected from them. The cases fill it by position, so
// the order of the fields matters.
struct DefaultsCase {
    gfx::AdapterDescription card;
    bool useDesktop;
    int32_t details, width, height, vSync, water, bloom;
};

TEST(VideoSettings, DeviceDefaultsFollowTheCardAndTheDesktop)
{
    gfx::AdapterDescription ati = gfx::AdapterDescription::shaderModel2Card();
    ati.identifier.description = "ATI Radeon 9850";
    // The first two cases share a card and differ in the flag: the size goes from 800x600 to
    // 1024x768 while details stays 0. The last card differs from the third in its description
    // alone.
    const DefaultsCase cases[] = {
        {gfx::AdapterDescription::fixedFunctionCard(), false, 0, 800, 600, 2, 0, 0},
        {gfx::AdapterDescription::fixedFunctionCard(), true, 0, 1024, 768, 2, 0, 0},
        {gfx::AdapterDescription::shaderModel2Card(), false, 1, 1024, 768, 1, 1, 0}, // class 0: low end
        {ati, true, 2, 1280, 1024, 1, 2, 1},
    };
    for (const DefaultsCase& c : cases) {
        LogCapture log;
        RecordingRenderer r({c.card});
        ASSERT_TRUE(r.device->connect());
        IniFile config;
        parse(config, std::string("[game]\nuseDesktopResolution = ") + (c.useDesktop ? "true" : "false") + "\n");
        VideoSettings s;
        s.setDeviceDefaults(*r.device, config);
        EXPECT_EQ(s.details, c.details) << c.card.identifier.description;
        EXPECT_EQ(s.res_width, c.width) << c.card.identifier.description;
        EXPECT_EQ(s.res_height, c.height) << c.card.identifier.description;
        EXPECT_EQ(s.vSync, c.vSync) << c.card.identifier.description;
        EXPECT_EQ(s.water, c.water) << c.card.identifier.description;
        EXPECT_EQ(s.pp_bloom, c.bloom) << c.card.identifier.description;
        EXPECT_EQ(s.sprite, 2);
        EXPECT_TRUE(logged(log, "Get video INI defaults"));
        // The message must appear exactly when the flag is set. Without the flag, the same text
        // built from the expected size must be missing.
        EXPECT_EQ(logged(log, "Import desktop resolution " + std::to_string(c.width) + "x" + std::to_string(c.height)),
                  c.useDesktop);
    }
}

TEST(VideoSettings, LoadReadsEnumerationsWithoutCaseAndKeepsUnknownOrAbsentKeys)
{
    LogCapture log;
    IniFile config;
    parse(config, "[video]\nvSync = FOUR\naa = 4X\nshadows = sharp\ngamma = -0.5\nres_width = 800\nwindowMode = yes\n");
    VideoSettings s;
    // Set beforehand because "sharp" is no known value: load must leave this 2 in place.
    s.shadows = 2;
    s.load(config, "video");
    // The stored number is not the one in the name: FOUR is held as 5 and 4X as 2.
    EXPECT_EQ(s.vSync, 5);
    EXPECT_EQ(s.aa, 2);
    EXPECT_EQ(s.shadows, 2);
    EXPECT_FLOAT_EQ(s.gamma, -0.5f);
    EXPECT_EQ(s.res_width, 800);
    // The section has no res_height, so the constructor's 768 stays.
    EXPECT_EQ(s.res_height, 768);
    EXPECT_TRUE(s.windowMode);

    // A number that can't be read counts like an absent key, so gamma keeps the -0.5 of the first
    // load.
    IniFile bad;
    parse(bad, "[video]\ngamma = bright\n");
    s.load(bad, "video");
    EXPECT_FLOAT_EQ(s.gamma, -0.5f);
}

TEST(VideoSettings, SaveWritesEachEnumerationWithItsValuesAndRoundTrips)
{
    IniFile config;
    VideoSettings s;
    s.details = 1;
    s.gamma = 0.25f;
    s.save(config, "video");
    const std::string text = written(config);
    // The star marks the current value. Here details is 1, so it stands before normal, the second
    // name of the list.
    EXPECT_NE(text.find(";Change graphic details\n;Possible values is:\n;    minimum\n;   *normal\n;    high\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("In window mode game performance slightly degrade"), std::string::npos);
    EXPECT_NE(text.find("Multiple monitor support"), std::string::npos);
    IniFile reread;
    parse(reread, text);
    VideoSettings back;
    // Starts from a value other than the saved 1, so the comparison fails if load does not read
    // details.
    back.details = 2;
    back.load(reread, "video");
    EXPECT_EQ(back, s);
}

TEST(VideoSettings, SaveLeavesLockedValues)
{
    IniFile config;
    // The lock is set while parsing. The save below must then leave "minimum" in place, which
    // loads as 0.
    parse(config, "[video]\ndetails = minimum\n", true);
    VideoSettings s;
    s.save(config, "video");
    VideoSettings back;
    back.load(config, "video");
    EXPECT_EQ(back.details, 0);
}

TEST(VideoSettings, ResolutionIndexAndSettingByIndex)
{
    LogCapture log;
    RecordingRenderer r;
    ASSERT_TRUE(r.device->connect());
    IniFile config;
    VideoSettings s;
    // Indexes outside the device's list, below or above it, are refused with false.
    EXPECT_FALSE(s.setResolutionByIndex(*r.device, -1));
    EXPECT_TRUE(logged(log, "Invalid resolution index: Can't set this device resolution"));
    EXPECT_FALSE(s.setResolutionByIndex(*r.device, 5));
    ASSERT_TRUE(s.setResolutionByIndex(*r.device, 1));
    EXPECT_EQ(s.res_width, 800);
    EXPECT_EQ(s.resolutionIndex(*r.device, config), 1);
    // A resolution the device lacks is replaced by the desktop's.
    s.res_width = 1000;
    // The call also writes to the settings: the width of 1000 becomes 1280, and the index
    // returned, 3, belongs to the new resolution.
    EXPECT_EQ(s.resolutionIndex(*r.device, config), 3);
    EXPECT_EQ(s.res_width, 1280);
}

} // namespace
} // namespace qm
