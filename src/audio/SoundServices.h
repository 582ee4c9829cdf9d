#pragma once

#include "core/math/Pose.h"

#include <functional>
#include <memory>
#include <string>

namespace qm {

class IniFile;
class ScriptHost;
class ScriptVariable;
class SoundFiles;
struct FrameTimeStep;

namespace sound {
class Output;
}

// The current scene as the listener sees it.
struct SoundListenerView {
    bool hasScene = false;
    bool hasCamera = false;
    Pose cameraPose; // world pose of the scene's current camera
};

// What the sound system uses of the engine around it; given before start. Every member
// may be left empty: the system then does without it.
struct SoundServices {
    // The output the device plays through; QM_SOUND chooses when empty.
    std::function<std::unique_ptr<sound::Output>()> createOutput;
    // The main window, for the cooperative level.
    const void* window = nullptr;
    IniFile* config = nullptr;
    std::shared_ptr<SoundFiles> files;
    // The root of the script globals, null while they are not loaded (aliases).
    std::function<ScriptVariable*()> globals;
    // The game session's scene name (aliases).
    std::function<std::string()> sceneName;
    std::function<SoundListenerView()> listener;
    // Runs the sounds' event handlers; without it no handler is called.
    ScriptHost* scriptHost = nullptr;
    // The clocks of a streaming cycle; read by the streaming thread without a lock.
    std::function<FrameTimeStep()> clock;
    // Tests drive the streaming cycles themselves.
    bool streamingThread = true;
    // The program runs on a fixed frame clock: the chosen output mixes as the frames advance,
    // not on a clock of its own, so that a sound ends after its length in frames.
    bool frameClock = false;
};

} // namespace qm
