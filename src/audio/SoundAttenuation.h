#pragma once

#include <cstdint>

namespace qm {

class IniFile;

// The distance gain curve: -ln of the distance's place between the two distances, with
// small gains cut to 0 and large ones to 1.
struct SoundAttenuation {
    float minDistance = -2.0f;
    float maxDistance = 100.0f;
    float minValue = 0.01f;
    float maxValue = 1.0f;

    // 0..1; 1 at or below the minimum distance.
    float gain(float distance) const;
};

// The four keys of the section "sound". A maximum distance not above the minimum is
// refused with a message and both distances keep their values.
void readSoundAttenuation(IniFile& config, SoundAttenuation& attenuation);

// Hundredths of a decibel for a volume in percent: -1000 for each halving, -10000 at 0
// and below.
int32_t decibelsFromPercent(float percent);

} // namespace qm
