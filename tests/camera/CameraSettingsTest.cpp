/*
 * Checks how text in the "camera" category becomes camera settings, clip distances and a field of
 * view. readCameraSettings and readClipSettings fill shared settings that cameraSettings and
 * clipSettings then return, so each check has to read its config first. Those settings outlive a
 * test, which is why tests that change them finish by reading an empty file. configuredFieldOfView
 * takes the config directly and needs no earlier read.
 */
#include "camera/CameraSettings.h"
#include "core/config/IniCategory.h"
#include "core/config/IniFile.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Values go in as text, so the parsing is left to the readers under test.
IniFile withCamera(std::initializer_list<std::pair<const char*, const char*>> keys)
{
    IniFile config;
    for (const auto& [key, value] : keys)
        config.category("camera").variable(key).setString(value);
    return config;
}

TEST(CameraSettings, NoSectionGivesEveryDefault)
{
    IniFile config;
    readCameraSettings(config);
    readClipSettings(config);
    const CameraSettings& s = cameraSettings();
    const CameraSettings defaults;
    EXPECT_EQ(s.smoothCount, 4);
    EXPECT_EQ(s.smoothDelay, 2.0f);
    EXPECT_EQ(s.deadZoneTop, 100.0f);
    EXPECT_EQ(s.flyerMaxDistance, 1.5f);
    EXPECT_TRUE(s.flyerPhysicsTest);
    EXPECT_EQ(s.flyerPhysicsOffset, 0.5f);
    EXPECT_EQ(clipSettings().nearClip, 0.15f);
    EXPECT_EQ(clipSettings().farClip, 800.0f);
    EXPECT_EQ(configuredFieldOfView(config, false), 60.0f);
    EXPECT_EQ(configuredFieldOfView(config, true), 60.0f);
}

TEST(CameraSettings, ValuesAreReadWithTheEngineReaders)
{
    struct Case {
        const char* key;
        const char* value;
        float CameraSettings::*field;
        float expected;
    };
    // A comma serves as the decimal point, text that is no number gives -12345 instead of the
    // default, and a negative range is kept as it stands.
    const Case cases[] = {
        {"smooth_delay", "3,5", &CameraSettings::smoothDelay, 3.5f},
        {"rope_length", "2.25", &CameraSettings::ropeLength, 2.25f},
        {"flyer_angle", "ten", &CameraSettings::flyerAngle, -12345.0f},
        {"eye_offset_max_range", "-4", &CameraSettings::eyeOffsetMaxRange, -4.0f},
    };
    for (const Case& c : cases) {
        IniFile config = withCamera({{c.key, c.value}});
        readCameraSettings(config);
        EXPECT_EQ(cameraSettings().*c.field, c.expected) << c.key << " = " << c.value;
    }
    struct BoolCase {
        const char* value;
        bool expected;
    };
    // "1" does not count as true. The default is true, so the false cases also show that the value
    // was really read.
    for (const BoolCase& c : {BoolCase{"on", true}, BoolCase{"YES", true}, BoolCase{"1", false}, BoolCase{"off", false}}) {
        IniFile config = withCamera({{"flyer_physics_test", c.value}});
        readCameraSettings(config);
        EXPECT_EQ(cameraSettings().flyerPhysicsTest, c.expected) << c.value;
    }
    // An integer is taken from the leading digits, and the trailing text is ignored.
    IniFile config = withCamera({{"smooth_count", "7x"}});
    readCameraSettings(config);
    EXPECT_EQ(cameraSettings().smoothCount, 7);
    // An empty file puts the defaults back for whichever test runs next.
    IniFile defaults;
    readCameraSettings(defaults);
}

TEST(CameraSettings, ClipDistancesAndFieldOfView)
{
    struct Case {
        const char* nearText;
        const char* farText;
        float nearClip;
        float farClip;
    };
    for (const Case& c : {Case{"0.5", "1000", 0.5f, 1000.0f}, Case{"x", "2,5", -12345.0f, 2.5f}}) {
        IniFile config = withCamera({{"clip_near", c.nearText}, {"clip_far", c.farText}});
        readClipSettings(config);
        EXPECT_EQ(clipSettings().nearClip, c.nearClip);
        EXPECT_EQ(clipSettings().farClip, c.farClip);
    }
    IniFile defaults;
    readClipSettings(defaults);

    IniFile fovOnly = withCamera({{"fov", "75"}});
    EXPECT_EQ(configuredFieldOfView(fovOnly, false), 75.0f);
    EXPECT_EQ(configuredFieldOfView(fovOnly, true), 75.0f);
    // camera_fov counts only for playback (true); without it, as above, playback falls back to
    // fov.
    IniFile both = withCamera({{"fov", "75"}, {"camera_fov", "40"}});
    EXPECT_EQ(configuredFieldOfView(both, false), 75.0f);
    EXPECT_EQ(configuredFieldOfView(both, true), 40.0f);
}

} // namespace
} // namespace qm
