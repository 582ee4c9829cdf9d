/*
 * Loads the camera tuning and clip distances from the configuration into two module-wide
 * structures and hands them out by const reference. Until a read function has run, the accessors
 * give the structures' initial values. The field of view is not kept here but looked up at each
 * call.
 */
#include "camera/CameraSettings.h"

#include "core/config/IniCategory.h"
#include "core/config/IniFile.h"
#include "core/config/IniVariable.h"


namespace qm {
namespace {

constexpr const char* kSection = "camera";

ClipSettings g_clip;
CameraSettings g_camera;

// Pairs a configuration key with the member it fills, so a further float setting needs only its
// field and a table row. Integer and bool settings can't go in the table and are read by hand in
// readCameraSettings().
struct FloatKey {
    const char* key;
    float CameraSettings::*field;
};

// Defaults are the fields' initial values.
constexpr FloatKey kFloatKeys[] = {
    {"smooth_delay", &CameraSettings::smoothDelay},
    {"smooth_step", &CameraSettings::smoothStep},
    {"dead_zone_pixels_left", &CameraSettings::deadZoneLeft},
    {"dead_zone_pixels_right", &CameraSettings::deadZoneRight},
    {"dead_zone_pixels_top", &CameraSettings::deadZoneTop},
    {"dead_zone_pixels_bottom", &CameraSettings::deadZoneBottom},
    {"eye_offset_coeff", &CameraSettings::eyeOffsetCoeff},
    {"eye_offset_min_range", &CameraSettings::eyeOffsetMinRange},
    {"eye_offset_max_range", &CameraSettings::eyeOffsetMaxRange},
    {"rope_spring_coeff", &CameraSettings::ropeSpringCoeff},
    {"rope_length", &CameraSettings::ropeLength},
    {"flyer_angle", &CameraSettings::flyerAngle},
    {"flyer_offset", &CameraSettings::flyerOffset},
    {"flyer_max_distance", &CameraSettings::flyerMaxDistance},
    {"flyer_min_distance", &CameraSettings::flyerMinDistance},
    {"flyer_align_speed", &CameraSettings::flyerAlignSpeed},
    {"flyer_offset_coeff", &CameraSettings::flyerOffsetCoeff},
    {"flyer_physics_offset", &CameraSettings::flyerPhysicsOffset},
};

} // namespace

// The reference is to the module's own object, so a holder sees the values of a later
// readClipSettings().
const ClipSettings& clipSettings()
{
    return g_clip;
}

const CameraSettings& cameraSettings()
{
    return g_camera;
}

void readCameraSettings(IniFile& config)
{
    IniCategory& camera = config.category(kSection);
    // A default-built structure supplies the fallback for each key, which keeps the default values
    // in one place, the struct definition.
    const CameraSettings defaults;
    CameraSettings settings;
    settings.smoothCount = camera.variable("smooth_count").getInt(defaults.smoothCount);
    for (const FloatKey& k : kFloatKeys)
        settings.*k.field = camera.variable(k.key).getFloat(defaults.*k.field);
    camera.variable("flyer_physics_test").getBool(settings.flyerPhysicsTest, defaults.flyerPhysicsTest);
    // Assigned whole after the last key is read, so a key left out of the file goes back to its
    // default instead of keeping an earlier value.
    g_camera = settings;
}

void readClipSettings(IniFile& config)
{
    IniCategory& camera = config.category(kSection);
    // These fallbacks repeat the initial values in ClipSettings; change both together.
    g_clip.nearClip = camera.variable("clip_near").getFloat(0.15f);
    g_clip.farClip = camera.variable("clip_far").getFloat(800.0f);
}

float configuredFieldOfView(IniFile& config, bool commandPlayback)
{
    IniCategory& camera = config.category(kSection);
    const float fov = camera.variable("fov").getFloat(60.0f);
    // With fov at 75 and no camera_fov, playback also gets 75; the 60 applies only when fov is
    // absent too.
    return commandPlayback ? camera.variable("camera_fov").getFloat(fov) : fov;
}

} // namespace qm
