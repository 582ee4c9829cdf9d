/*
 * Keeps the fixed settings of each sound channel in one table and looks them up by channel number,
 * giving null outside it.
 */
#include "audio/SoundChannel.h"

#include "platform/sound/Constants.h"

namespace qm {

namespace {

using namespace sound::bufcaps;

constexpr uint32_t k3DFlags = Ctrl3D | CtrlVolume | GetCurrentPosition2;
constexpr uint32_t k2DFlags = CtrlVolume | GetCurrentPosition2;

// Indexed by SOUND_CHANNEL value, so the rows must keep the enum's order: Music is 3 and takes the
// last row.
constexpr SoundChannelInfo kChannels[kSoundChannelCount] = {
    {"Effect", "effect", k3DFlags, 1.0f, false, false},
    {"Voice", "voice", k2DFlags, 1.0f, true, false},
    {"Ambient", "ambient", k2DFlags, 1.0f, false, false},
    {"Music", "music", k2DFlags, 1.0f, false, true},
};

} // namespace

const SoundChannelInfo* soundChannelInfo(int32_t channel)
{
    return channel >= 0 && channel < kSoundChannelCount ? &kChannels[channel] : nullptr;
}

const char* soundChannelKey(int32_t channel)
{
    // The master (5) has a key but no row, so it is answered before the lookup.
    if (channel == SOUND_CHANNEL_MASTER)
        return "master";
    const SoundChannelInfo* info = soundChannelInfo(channel);
    return info ? info->key : nullptr;
}

} // namespace qm
