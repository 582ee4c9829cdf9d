#pragma once

namespace qm {

class IniFile;

// The camera settings read at start (section "camera").
// Seam: the clip distances; the smoothing, dead-zone, eye, rope and flyer keys come
// with the cameras.
struct ClipSettings {
    float nearClip = 0.15f;
    float farClip = 800.0f;
};
const ClipSettings& clipSettings();

void readCameraSettings(IniFile& config);
void readClipSettings(IniFile& config);

} // namespace qm
