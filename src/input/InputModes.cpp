#include "input/InputModes.h"

#include "input/InputHooks.h"

namespace qm {

namespace {

constexpr int32_t kModeCount = 12;
constexpr int32_t kForcedIndex = 11;
constexpr int32_t kInputKind[kModeCount] = {0, 0, 1, 2, 1, 5, 2, 3, 4, 2, 2, 3};
constexpr int32_t kPoseSource[kModeCount] = {2, 4, 4, 4, 6, 0, 1, 1, 2, 7, 8, 5};

} // namespace

InputModes InputModes::of(const InputHooks& hooks)
{
    InputModes m;
    const bool forced = hooks.forcedMode();
    const int32_t mode = hooks.cameraMode();
    m.index = forced ? kForcedIndex : mode;
    m.editor = !forced && mode == kEditor;
    m.characterMode_ = !forced && (mode == 1 || mode == 9 || mode == 10);
    if (m.index >= 0 && m.index < kModeCount) {
        m.inputKind = kInputKind[m.index];
        m.poseSource = kPoseSource[m.index];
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
