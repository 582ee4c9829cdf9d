/*
 * Keeps the properties of the camera modes in one constant table and looks a row up by mode
 * number.
 */
#include "core/util/CameraModeTable.h"

namespace qm {

namespace {

// Rows stand in CameraMode order because the mode is the index: 6 gives "Stillframe". A missing
// last row would still compile, as zeros with a null name.
constexpr CameraModeRow kRows[CAMERA_MODE_COUNT] = {
    {"Observer", 0, POSE_FREE, false, true},
    {"Game", 0, POSE_EYE, false, true},
    {"Dialog", 1, POSE_EYE, false, true},
    {"DialogCursor", 2, POSE_EYE, true, true},
    {"Fixed", 1, POSE_FIXED, false, true},
    {"Movie", 5, POSE_OWN_STILL, false, true},
    {"Stillframe", 2, POSE_OWN, false, false},
    {"Editor", 3, POSE_OWN, true, true},
    {"EditorFly", 4, POSE_FREE, true, true},
    {"2d", 2, POSE_SCREEN_SPRITE, true, true},
    {"3d", 2, POSE_AUTOMATIC, true, true},
    {"Player", 3, POSE_PLAYBACK, false, true},
};

} // namespace

const CameraModeRow* cameraModeRow(int32_t mode)
{
    return mode >= 0 && mode < CAMERA_MODE_COUNT ? &kRows[mode] : nullptr;
}

} // namespace qm
