#pragma once

#include "audio/SceneSoundCommands.h"
#include "core/math/Vector3.h"

#include <cstdint>

namespace qm {

class EngineCore;
class GameObject;
class SoundSystem;

// The engine's sound commands: the current scene's sounds by channel and name (under the
// sound lock), fire-and-forget global effects, and the load creator of sounds.
class EngineSoundCommands final : public SceneSoundCommands {
public:
    explicit EngineSoundCommands(EngineCore& engine) : engine_(engine) {}

    Sound* createSceneSound(int32_t channel, const char* name, const char* soundName, uint32_t flags) override;
    bool deleteSceneSound(int32_t channel, const char* name) override;
    Sound* findSceneSound(const char* name, int32_t channel) override;

private:
    EngineCore& engine_;
};

// An unnamed global effect that starts after the delay and deletes itself when it ends.
bool playAutoSound(SoundSystem& sound, const char* soundName, double delay);
// An unnamed 3D global effect at the position, played with autorelease.
bool playAutoSound3D(SoundSystem& sound, const char* soundName, const Vector3& position);
// A sound rebuilt from a save game before its state is read; not pushed.
GameObject* createSoundForLoading(SoundSystem& sound, const char* name, uint32_t channel);

// Fills the script host's "SoundManager, Sound" slot and gives the script sound manager
// the engine's scene commands.
void attachSoundScripts(EngineCore& engine);

} // namespace qm
