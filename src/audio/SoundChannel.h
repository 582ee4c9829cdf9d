#pragma once

#include <cstdint>

namespace qm {

// The channels of sounds, and the master volume that is no channel of its own. Value 4 is
// no channel.
enum SOUND_CHANNEL : int32_t {
    SOUND_CHANNEL_EFFECT = 0,
    SOUND_CHANNEL_VOICE = 1,
    SOUND_CHANNEL_AMBIENT = 2,
    SOUND_CHANNEL_MUSIC = 3,
    SOUND_CHANNEL_MASTER = 5,
};

inline constexpr int32_t kSoundChannelCount = 4;

// What a channel of sounds asks of its sources and buffers.
struct SoundChannelInfo {
    const char* scriptName;
    const char* key; // the volume's key and the resource kind of its ".ogg" files
    uint32_t bufferFlags; // besides software location
    float bufferSeconds;
    bool monoRequired;
    bool alwaysLoops;
};

// Channels 0..3; null for any other value.
const SoundChannelInfo* soundChannelInfo(int32_t channel);
// The key of channels 0..3 and of the master (5); null for any other value.
const char* soundChannelKey(int32_t channel);

} // namespace qm
