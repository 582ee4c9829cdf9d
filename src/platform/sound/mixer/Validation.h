#pragma once

#include <cstdint>

#include "platform/sound/Records.h"
#include "platform/sound/Result.h"

// The checks the device makes of what it is given, with the answers it gives.
namespace qm::sound {

// PCM, 1 or 2 channels of 8 or 16 bits, a rate in FrequencyMin..FrequencyMax, block align and
// byte rate that follow from them.
Result checkFormat(const WaveFormat& format);
Result checkSecondaryDesc(const BufferDesc& desc);
Result checkPrimaryDesc(const BufferDesc& desc);
// Listener and 3D parameters must also be finite: the mixer computes gains from them.
Result checkListener(const ListenerParameters& params);
Result checkParameters3D(const BufferParameters3D& params);
bool validApply(std::uint32_t apply);

} // namespace qm::sound
