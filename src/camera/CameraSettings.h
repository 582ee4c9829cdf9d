#pragma once

#include <cstdint>

namespace qm {

class IniFile;

// The camera tuning of section "camera", read once at start.
struct ClipSettings {
    float nearClip = 0.15f;
    float farClip = 800.0f;
};

struct CameraSettings {
    int32_t smoothCount = 4;
    float smoothDelay = 2.0f;
    float smoothStep = 0.5f;
    float deadZoneLeft = 200.0f;
    float deadZoneRight = 200.0f;
    float deadZoneTop = 100.0f;
    float deadZoneBottom = 100.0f;
    float eyeOffsetCoeff = 0.7f;
    float eyeOffsetMinRange = 3.0f;
    float eyeOffsetMaxRange = 30.0f;
    float ropeSpringCoeff = 0.25f;
    float ropeLength = 1.0f;
    float flyerAngle = 0.0f;
    float flyerOffset = 1.0f;
    float flyerMaxDistance = 1.5f;
    float flyerMinDistance = 0.8f;
    float flyerAlignSpeed = 0.02f;
    float flyerOffsetCoeff = 1.4f;
    bool flyerPhysicsTest = true;
    float flyerPhysicsOffset = 0.5f;
};

const ClipSettings& clipSettings();
const CameraSettings& cameraSettings();

void readCameraSettings(IniFile& config);
void readClipSettings(IniFile& config);

// The default horizontal field of view, read afresh each time it is asked for: "fov", or
// while camera commands play "camera_fov" (falling back to "fov").
float configuredFieldOfView(IniFile& config, bool commandPlayback);

} // namespace qm
