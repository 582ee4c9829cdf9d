#include "camera/CameraSettings.h"

#include "core/config/IniFile.h"

namespace qm {
namespace {

ClipSettings g_clip;

} // namespace

const ClipSettings& clipSettings()
{
    return g_clip;
}

void readCameraSettings(IniFile&) {}

void readClipSettings(IniFile& config)
{
    IniCategory& camera = config.category("camera");
    g_clip.nearClip = camera.variable("clip_near").getFloat(0.15f);
    g_clip.farClip = camera.variable("clip_far").getFloat(800.0f);
}

} // namespace qm
