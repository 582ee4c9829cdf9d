#pragma once

#include "audio/SoundVolumes.h"
#include "render/VideoSettings.h"

#include <cstdint>

namespace qm {

class IniFile;

// One record of the player's options. The key bindings are not part of it: they live in
// the input system's buttons and are written and read there.
struct GameOptions {
    // Change flags, written into the edited record by the change check.
    static constexpr uint32_t kNeedsDeviceReset = 1;
    static constexpr uint32_t kNeedsResourceReload = 2;

    uint32_t changeFlags = 0;
    VideoSettings video;
    // Only the player's volumes are kept; the script gains stay 1.
    SoundVolumes volumes;
    float mouseSense = 50.0f;
    float cameraSense = 50.0f;
    bool invertCamera = false;
    bool subtitles = true;
    int32_t crosshair = 0;
    float crosshairTransparency = 1.0f;
    float crosshairSize = 0.5f;
    bool autorun = true;

    // The defaults of everything but the video settings.
    void setDefaultsExceptVideo();
    // Sections "sound", "mouse", "camera", "game" and "controls"; keys game.ini locked stay.
    void writeTo(IniFile& config) const;
    // The same keys. An absent or unreadable key keeps the current value; senses are
    // clamped to 0..100 and volumes to 0..1.
    void readFrom(IniFile& config);

    bool operator==(const GameOptions&) const;
};

// The input speeds an option's sense stands for, and back.
float pointerSpeedForSense(float mouseSense);
float lookSpeedForSense(float cameraSense);
float senseForPointerSpeed(float pointerSpeed);
float senseForLookSpeed(float lookSpeed);

} // namespace qm
