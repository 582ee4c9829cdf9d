#pragma once

#include <cstdint>

namespace qm {

class InputHooks;

// How the camera mode routes input: by the effective mode index (the camera mode, or
// 11 while a camera command list plays).
struct InputModes {
    static constexpr int32_t kEditor = 7;
    static constexpr int32_t kGame = 1;

    // Input kind: 0 and 4 mouse-look, 1 mouse-look without character look, 2 and 3
    // cursor, 5 neither. Pose source: 2 free camera, 3 and 4 the character's controller.
    int32_t index = 0;
    int32_t inputKind = 0;
    int32_t poseSource = 0;
    bool editor = false; // Editor mode with no command list playing

    static InputModes of(const InputHooks& hooks);

    // Kinds 1, 2, 3 and 5 refuse to start a movement, except in the editor.
    bool movementGated() const;
    // Game, 2d and 3d modes with no command list playing.
    bool characterMode() const { return characterMode_; }
    bool game() const { return index == kGame; }
    bool characterLook() const { return inputKind == 0 || inputKind == 4; }

private:
    bool characterMode_ = false;
};

} // namespace qm
