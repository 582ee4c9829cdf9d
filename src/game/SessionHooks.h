#pragma once

#include <cstdint>
#include <string>

namespace qm {

class DataStream;
class ImageBuffer;
class Scene;

// What the game session asks of the engine around a scene change, a save and a restore;
// the engine implements it.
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
    // Frees every resource nothing references.
    virtual void releaseUnusedSceneData() = 0;
    // At the end of a loading run: one fixed step of the current scene's physics.
    virtual void finishLoadingStep() = 0;

    // Calls a global script function by name (a progress or reload handler).
    virtual void callHandler(const std::string& name) = 0;
    // One frame of the loading screen: clocks, sound, overlay, the still-frames drawn.
    virtual void redrawProgress() = 0;

    // Flushes the input devices and resets cameras, look sums and buttons.
    virtual void resetInput() = 0;
    // The input cameras start again from the current scene's main character.
    virtual void resetCameras() = 0;
    // The save screenshot of the current view; false when the capture failed.
    virtual bool captureSaveImage(ImageBuffer& image) = 0;
    // The engine state of a save game: bytes, or a negative value.
    virtual int32_t writeEngineState(DataStream& stream) = 0;
    virtual int32_t readEngineState(DataStream& stream) = 0;
    // After a restore: the main character's controller forgets its movement.
    virtual void gameLoaded() = 0;
    // Game over and failed restores: every scene and object of the running game goes.
    virtual void finalizeGame() = 0;
    // The script globals from their definitions again; false when that fails.
    virtual bool resetGlobals() = 0;
    // Shows a decoded save screenshot in screenshot texture slot 0..3.
    virtual bool showSaveImage(const ImageBuffer& image, int32_t slot) = 0;
};

} // namespace qm
