#pragma once

#include <cstdint>
#include <vector>

namespace qm {
class SoundBuffer;
namespace sound {
struct WaveFormat;
}
} // namespace qm

namespace qm::test {

// The whole file decoded in one pass from its start, as 16-bit interleaved samples; its rate
// and channels when asked. Empty when the bytes are not Ogg Vorbis.
std::vector<int16_t> decodeOgg(const std::vector<uint8_t>& file, int* channels = nullptr, long* rate = nullptr);

// Whether the latest lap of a streamed ring (its last `size` bytes written) is what a voice
// that began `start` seconds into the file and loops it hears there.
bool ringHoldsFile(SoundBuffer& buffer, const sound::WaveFormat& format, const std::vector<int16_t>& reference,
                   double start);

} // namespace qm::test
