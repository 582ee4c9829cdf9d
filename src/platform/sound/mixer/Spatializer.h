#pragma once

#include <cstdint>

#include "platform/sound/Records.h"
#include "platform/sound/mixer/Voice.h"

namespace qm::sound {

// Amplitude of a volume in hundredths of a decibel; VolumeMin is silence.
float amplitudeOf(std::int32_t hundredthsOfDb);

// The gains and step of a voice mixed at `outputRate` for the listener: its volume, its pan,
// and for 3D voices distance rolloff, a plain stereo pan toward the source (the far side down
// to half) and Doppler shift.
VoiceGains voiceGains(const Voice& voice, const ListenerParameters& listener, std::uint32_t outputRate);

} // namespace qm::sound
