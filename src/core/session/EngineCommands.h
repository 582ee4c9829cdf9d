#pragma once

#include <cstdint>
#include <string>

namespace qm {

// The engine commands that layers below the engine reach (the world script object):
// pause, quit, the main character, object enumeration and visibility, the web browser,
// light sets, aim, physics visibility and the models' speech and animation.
// The engine implements it and plugs it in at start-up. Main thread only.
class EngineCommands {
public:
    virtual ~EngineCommands() = default;

    virtual bool paused() const = 0;
    // Logs "Pause [ON|OFF]"; on a change, the engine's paused flag and the game clock together.
    virtual void setPaused(bool on) = 0;
    virtual void quitGame() = 0;
    virtual bool setMainCharacter(const char* name) = 0;
    // Objects of the kind in the current scene (particles, models, sprites), 0 otherwise.
    virtual int32_t objectCount(int32_t kind) const = 0;
    virtual int32_t enumObjectFind(const char* name, int32_t kind) const = 0;
    virtual std::string enumObjectName(int32_t index, int32_t kind) const = 0;
    virtual bool customizeByName(int32_t kind, const char* part, bool visible) = 0;
    // Only "http://" and "https://" addresses; false when not handed to the browser.
    virtual bool openWeb(const char* address) = 0;
    virtual std::string locale() const = 0;

    // Scene services; an implementation without a scene to act on answers false.
    // A null trigger sets the scene's default light set.
    virtual bool setSceneLightSet(const char*, const char*, int32_t) { return false; }
    // Elements of the scene's own physics model; a null element: all of them.
    virtual bool setScenePhysicsVisible(const char*, bool) { return false; }
    virtual bool catchAim() { return false; }
    // Traces the current scene's rain map from above.
    virtual bool generateRainMap() { return false; }
    virtual bool alignAim(const char*) { return false; }

    // Models by object id, for the dialogs: animation channels 0..4, speech, and the
    // object the main dialog binds to an alias (0 for none).
    virtual bool playAnimationSequence(uint32_t, int32_t, const char*) { return false; }
    virtual bool objectVoice(uint32_t, const char*) { return false; }
    virtual bool testVoice(uint32_t) { return false; }
    virtual bool stopVoice(uint32_t) { return false; }
    virtual uint32_t resolveDialogAlias(const char*) const { return 0; }
};

} // namespace qm
