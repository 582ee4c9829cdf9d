/*
 * Turns the hooks' camera mode into the input kind and pose source that route input, both taken
 * from the camera mode table.
 */
#include "input/InputModes.h"

#include "core/util/CameraModeTable.h"
#include "input/InputHooks.h"

namespace qm {

namespace {

constexpr int32_t kForcedIndex = CAMERA_PLAYER;

} // namespace

InputModes InputModes::of(const InputHooks& hooks)
{
    InputModes m;
    const bool forced = hooks.forcedMode();
    const int32_t mode = hooks.cameraMode();
    m.index = forced ? kForcedIndex : mode;
    // A playing command list overrides the mode: in mode 7 index becomes 11 and editor false, so
    // movementGated then judges by the input kind of row 11.
    m.editor = !forced && mode == kEditor;
    m.characterMode_ = !forced && (mode == 1 || mode == 9 || mode == 10);
    if (const CameraModeRow* row = cameraModeRow(m.index)) {
        m.inputKind = row->inputKind;
        m.poseSource = row->poseSource;
    } else {
        m.inputKind = 5; // an unknown mode moves nothing
        m.poseSource = 0;
    }
    return m;
}

bool InputModes::movementGated() const
{
    if (editor)
        return false;
    return inputKind == 1 || inputKind == 2 || inputKind == 3 || inputKind == 5;
}

} // namespace qm
