#pragma once

#include "core/math/Pose.h"

#include <cstdint>
#include <optional>

namespace qm {

class InputController;

// What input needs of the game above it: the camera mode, the current scene's main
// character and controller, the script queue and the overlay. The engine plugs in its own
// at start-up; without one the input runs in Observer mode with no scene.
class InputHooks {
public:
    virtual ~InputHooks() = default;

    virtual int32_t cameraMode() const { return 0; }
    // A camera command list is playing: the mode counts as Player (11).
    virtual bool forcedMode() const { return false; }
    virtual bool hasCurrentScene() const { return false; }
    // The main character's placement, when the current scene has one.
    virtual std::optional<Pose> mainCharacterPose() const { return std::nullopt; }
    bool hasMainCharacter() const { return mainCharacterPose().has_value(); }
    // The facade's lookup: logs when no scene is loaded, null without a controller.
    virtual InputController* mainController() { return nullptr; }
    // Queues the script function for after the frame.
    virtual void postCall(const char*) {}
    // The overlay's key hook: true when it takes the transition.
    virtual bool uiConsumesKey(int32_t, bool) { return false; }
};

} // namespace qm
