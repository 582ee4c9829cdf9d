#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm {
class SoundBuffer;
namespace sound {
struct WaveFormat;
}
} // namespace qm

struct OggVorbis_File;

namespace qm::test {

// A file in memory as vorbisfile reads it. openOgg opens `vf` over it and answers
// ov_open_callbacks' result (0 on success); `bytes` must outlive `vf`.
struct OggBytes {
    const std::vector<uint8_t>& file;
    size_t position = 0;
};
int openOgg(OggBytes& bytes, OggVorbis_File& vf);

// The whole file decoded in one pass from its start, as 16-bit interleaved samples; its rate
// and channels when asked. Empty when the bytes are not Ogg Vorbis.
std::vector<int16_t> decodeOgg(const std::vector<uint8_t>& file, int* channels = nullptr, long* rate = nullptr);

// Whether a streamed ring was fed the whole time its voice played: its device played at least
// `playedSeconds` and the ring is written ahead of that, by at most its length (a voice never
// refilled fails); and whether its latest lap (its last `size` bytes written) is what a voice
// that began `start` seconds into the file and loops it hears there.
bool ringHoldsFile(SoundBuffer& buffer, const sound::WaveFormat& format, const std::vector<int16_t>& reference,
                   double start, double playedSeconds);

} // namespace qm::test
