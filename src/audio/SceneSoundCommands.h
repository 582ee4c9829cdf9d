#pragma once

#include <cstdint>

namespace qm {

class Sound;

// The engine's commands on the current scene's sounds, which the scripts reach through
// "soundManager". Each logs its own refusals. Main thread.
class SceneSoundCommands {
public:
    virtual ~SceneSoundCommands() = default;

    virtual Sound* createSceneSound(int32_t channel, const char* name, const char* soundName, uint32_t flags) = 0;
    virtual bool deleteSceneSound(int32_t channel, const char* name) = 0;
    virtual Sound* findSceneSound(const char* name, int32_t channel) = 0;
};

} // namespace qm
