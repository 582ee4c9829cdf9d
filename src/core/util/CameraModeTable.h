#pragma once

#include <cstdint>

namespace qm {

// The game's camera modes and what each means to input, cameras and the renderer. While a
// camera command list plays every lookup uses the row of mode 11 (Player).
enum CameraMode : int32_t {
    CAMERA_OBSERVER = 0,
    CAMERA_GAME = 1,
    CAMERA_DIALOG = 2,
    CAMERA_DIALOG_CURSOR = 3,
    CAMERA_FIXED = 4,
    CAMERA_MOVIE = 5,
    CAMERA_STILLFRAME = 6,
    CAMERA_EDITOR = 7,
    CAMERA_EDITOR_FLY = 8,
    CAMERA_2D = 9,
    CAMERA_3D = 10,
    CAMERA_PLAYER = 11,
    CAMERA_MODE_COUNT = 12,
};

// Where the scene camera takes its pose from.
enum CameraPoseSource : int32_t {
    POSE_OWN_STILL = 0,
    POSE_OWN = 1,
    POSE_FREE = 2,
    POSE_CONTROLLER = 3,
    POSE_EYE = 4,
    POSE_PLAYBACK = 5,
    POSE_FIXED = 6,
    POSE_SCREEN_SPRITE = 7,
    POSE_AUTOMATIC = 8,
};

struct CameraModeRow {
    const char* name;
    // 0 and 4 mouse-look with character look, 1 mouse-look only, 2 and 3 cursor, 5 neither.
    int32_t inputKind;
    CameraPoseSource poseSource;
    // Action layers and action points are tested against the cursor.
    bool cursorTests;
    // The 3D scene is drawn (and refreshed) in this mode.
    bool showsScene;
};

// The row of a mode, null outside 0..11.
const CameraModeRow* cameraModeRow(int32_t mode);
// The mode the lookups use: Player while camera commands play.
inline int32_t effectiveCameraMode(int32_t mode, bool commandsPlaying)
{
    return commandsPlaying ? CAMERA_PLAYER : mode;
}

} // namespace qm
