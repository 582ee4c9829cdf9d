#pragma once

#include <cstdint>

namespace qm {

class IniFile;

// One volume: the scripts' gain (never saved) and the player's option.
struct SoundVolume {
    float scriptGain = 1.0f;
    float userVolume = 0.0f;
};

// The master volume and the four channels' volumes, each 0..1.
struct SoundVolumes {
    SoundVolume master{1.0f, 0.8f};
    SoundVolume effect{1.0f, 0.6f};
    SoundVolume voice{1.0f, 0.7f};
    SoundVolume ambient{1.0f, 0.6f};
    SoundVolume music{1.0f, 0.4f};

    // Channels 0..3 and the master (5); null for any other value.
    SoundVolume* entry(int32_t channel);
    const SoundVolume* entry(int32_t channel) const;
};

// The player's volumes of the section; a missing key keeps the current value.
void readSoundVolumes(IniFile& config, SoundVolumes& volumes, const char* section);
// Stores the player's volumes, except keys game.ini locked, and asks for the file to be saved.
void writeSoundVolumes(IniFile& config, const SoundVolumes& volumes, const char* section);

} // namespace qm
