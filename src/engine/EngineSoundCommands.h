#pragma once

#include "audio/SceneSoundCommands.h"
#include "core/math/Vector3.h"

#include <cstdint>

namespace qm {

class EngineCore;
class GameObject;
class SoundSystem;

// The engine's scene sound commands as the script sound manager reaches them.
class EngineSoundCommands final : public SceneSoundCommands {
public:
    explicit EngineSoundCommands(EngineCore& engine) : engine_(engine) {}

    Sound* createSceneSound(int32_t channel, const char* name, const char* soundName, uint32_t flags) override;
    bool deleteSceneSound(int32_t channel, const char* name) override;
    Sound* findSceneSound(const char* name, int32_t channel) override;

private:
    EngineCore& engine_;
};

// A sound rebuilt from a save game before its state is read; not pushed.
GameObject* createSoundForLoading(SoundSystem& sound, const char* name, uint32_t channel);

// Fills the script host's "SoundManager, Sound" slot and gives the script sound manager
// the engine's scene commands.
void attachSoundScripts(EngineCore& engine);

} // namespace qm
