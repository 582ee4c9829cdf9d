/*
 * Maps channel numbers to volume fields and moves the player's volumes between those fields and a
 * configuration section. Reading and writing walk the same channel table and take their keys from
 * soundChannelKey, so one finds what the other stored. The scripts' gain takes no part in either.
 */
#include "audio/SoundVolumes.h"

#include "audio/SoundChannel.h"
#include "core/config/IniFile.h"

namespace qm {

namespace {

// The order of the keys in the configuration.
constexpr int32_t kVolumeOrder[] = {SOUND_CHANNEL_MASTER, SOUND_CHANNEL_EFFECT, SOUND_CHANNEL_VOICE,
                                    SOUND_CHANNEL_AMBIENT, SOUND_CHANNEL_MUSIC};

} // namespace

SoundVolume* SoundVolumes::entry(int32_t channel)
{
    // The cast only takes back the const added for this call, so that one switch serves both
    // overloads.
    return const_cast<SoundVolume*>(static_cast<const SoundVolumes*>(this)->entry(channel));
}

const SoundVolume* SoundVolumes::entry(int32_t channel) const
{
    switch (channel) {
    case SOUND_CHANNEL_EFFECT: return &effect;
    case SOUND_CHANNEL_VOICE: return &voice;
    case SOUND_CHANNEL_AMBIENT: return &ambient;
    case SOUND_CHANNEL_MUSIC: return &music;
    case SOUND_CHANNEL_MASTER: return &master;
    default: return nullptr;
    }
}

void readSoundVolumes(IniFile& config, SoundVolumes& volumes, const char* section)
{
    IniCategory& category = config.category(section);
    // The result of entry is used without a null test, so each channel in kVolumeOrder needs a
    // case there.
    for (int32_t channel : kVolumeOrder) {
        const IniVariable& key = category.variable(soundChannelKey(channel));
        if (key.hasValue())
            volumes.entry(channel)->userVolume = key.getFloat(0.0f);
    }
}

void writeSoundVolumes(IniFile& config, const SoundVolumes& volumes, const char* section)
{
    IniCategory& category = config.category(section);
    category.setComment("Set sound channels volumes in range 0..1");
    for (int32_t channel : kVolumeOrder) {
        IniVariable& key = category.variable(soundChannelKey(channel));
        if (!key.locked())
            key.setFloat(volumes.entry(channel)->userVolume);
    }
    config.savePending = true;
}

} // namespace qm
