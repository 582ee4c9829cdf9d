#include "platform/sound/Records.h"

namespace qm::sound {

WaveFormat pcmFormat(std::uint16_t channels, std::uint32_t samplesPerSec, std::uint16_t bitsPerSample)
{
    WaveFormat format;
    format.channels = channels;
    format.samplesPerSec = samplesPerSec;
    format.bitsPerSample = bitsPerSample;
    format.blockAlign = static_cast<std::uint16_t>(bitsPerSample / 8 * channels);
    format.avgBytesPerSec = format.blockAlign * samplesPerSec;
    return format;
}

} // namespace qm::sound
