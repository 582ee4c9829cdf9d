#pragma once

namespace qm {

class Scene;

// What the game session asks of the engine around a scene change; the engine implements it.
class SessionHooks {
public:
    virtual ~SessionHooks() = default;

    // Runs the queued script events now.
    virtual void runQueuedEvents() = 0;
    // Hands the sound system its current scene, under the sound lock.
    virtual void setSoundScene(Scene* scene) = 0;
    virtual void setScriptsDisabled(bool disabled) = 0;
    // Gives back the render, sound and overlay data bound to the old scene.
    virtual void releaseSceneData() = 0;
    // Frees what nothing references, allocates what is referenced and restarts the
    // current scene's sounds; false when the scene's render objects cannot be restored.
    virtual bool restoreSceneData() = 0;
};

} // namespace qm
