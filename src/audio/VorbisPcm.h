#pragma once

#include <cstddef>
#include <cstdint>

namespace qm {

// Decoded samples, one float array per channel, packed as 16-bit signed little-endian
// interleaved frames exactly as vorbisfile's own 16-bit reader packs them: each sample
// times 32768, rounded to the nearest integer (ties to even, the default rounding mode),
// limited to -32768..32767; a product at or past 2^31, or one that is not a number, gives
// -32768 as the reader's conversion does. `out` holds frames * channelCount * 2 bytes.
void packPcm16(const float* const* channels, int channelCount, size_t frames, uint8_t* out);

// The same in plain C++, which packPcm16 uses where it has no vector form; the tests run
// it on every host.
void packPcm16Portable(const float* const* channels, int channelCount, size_t frames, uint8_t* out);

} // namespace qm
