#include "audio/VorbisPcm.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define QM_PCM16_SSE2 1
#endif

namespace qm {

namespace {

// Integer operations on the float's bits stand where float compares would, so that GCC
// keeps the loops free of branches and vectorizes them.
inline int16_t toPcm16(float sample)
{
    // 1.5 * 2^23: a sum with it has a last place of 1, so adding rounds to a whole number in
    // the current rounding mode, as the reader's conversion does; the sum's low 16 bits are
    // that number.
    constexpr float kRound = 12582912.0f;
    constexpr uint32_t kMagnitude = 0x7FFFFFFFu;
    constexpr uint32_t kTwoTo31 = 0x4F000000u; // 2^31: the reader's conversion overflows here
    constexpr int32_t kHighest = 0x46FFFE00; // 32767.0f
    constexpr int32_t kLowest = 0x47000000; // 32768.0f, the magnitude of the lowest value

    const uint32_t bits = std::bit_cast<uint32_t>(sample * 32768.0f);
    // Below zero, or at or past 2^31 (a NaN's bits are past it too): the result is negative.
    const uint32_t negative = bits >= kTwoTo31 ? 1u : 0u;
    const int32_t bound = negative != 0 ? kLowest : kHighest;
    // Float magnitudes order as their bits do, so the bound is a plain integer minimum.
    const int32_t magnitude = std::min(int32_t(bits & kMagnitude), bound);
    const float limited = std::bit_cast<float>(uint32_t(magnitude) | (negative << 31));
    return int16_t(uint16_t(std::bit_cast<uint32_t>(limited + kRound)));
}

inline void storeLittleEndian(uint8_t* at, int16_t value)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at, &value, sizeof value);
    } else {
        at[0] = uint8_t(uint16_t(value));
        at[1] = uint8_t(uint16_t(value) >> 8);
    }
}

void packChannel(const float* __restrict in, size_t frames, size_t stride, uint8_t* __restrict out)
{
    for (size_t j = 0; j < frames; ++j)
        storeLittleEndian(out + stride * j, toPcm16(in[j]));
}

void packMono(const float* __restrict in, size_t frames, uint8_t* __restrict out)
{
    for (size_t j = 0; j < frames; ++j)
        storeLittleEndian(out + 2 * j, toPcm16(in[j]));
}

void packStereo(const float* __restrict left, const float* __restrict right, size_t frames, uint8_t* __restrict out)
{
    for (size_t j = 0; j < frames; ++j) {
        storeLittleEndian(out + 4 * j, toPcm16(left[j]));
        storeLittleEndian(out + 4 * j + 2, toPcm16(right[j]));
    }
}

#ifdef QM_PCM16_SSE2
// The reader's own steps, eight samples at a time: the conversion rounds in the current
// mode and gives 0x80000000 past the int range, as the reader's does; the saturating pack
// is its limit to 16 bits. x86 is little-endian.
inline __m128i packEight(const float* in)
{
    const __m128 scale = _mm_set1_ps(32768.0f);
    const __m128i low = _mm_cvtps_epi32(_mm_mul_ps(_mm_loadu_ps(in), scale));
    const __m128i high = _mm_cvtps_epi32(_mm_mul_ps(_mm_loadu_ps(in + 4), scale));
    return _mm_packs_epi32(low, high);
}

void packMonoVector(const float* in, size_t frames, uint8_t* out)
{
    size_t j = 0;
    for (; j + 8 <= frames; j += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * j), packEight(in + j));
    packMono(in + j, frames - j, out + 2 * j);
}

void packStereoVector(const float* left, const float* right, size_t frames, uint8_t* out)
{
    size_t j = 0;
    for (; j + 8 <= frames; j += 8) {
        const __m128i l = packEight(left + j);
        const __m128i r = packEight(right + j);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * j), _mm_unpacklo_epi16(l, r));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * j + 16), _mm_unpackhi_epi16(l, r));
    }
    packStereo(left + j, right + j, frames - j, out + 4 * j);
}
#endif

} // namespace

void packPcm16Portable(const float* const* channels, int channelCount, size_t frames, uint8_t* out)
{
    if (channelCount == 1) {
        packMono(channels[0], frames, out);
    } else if (channelCount == 2) {
        packStereo(channels[0], channels[1], frames, out);
    } else {
        for (int c = 0; c < channelCount; ++c)
            packChannel(channels[c], frames, size_t(channelCount) * 2, out + 2 * c);
    }
}

void packPcm16(const float* const* channels, int channelCount, size_t frames, uint8_t* out)
{
#ifdef QM_PCM16_SSE2
    if (channelCount == 1)
        return packMonoVector(channels[0], frames, out);
    if (channelCount == 2)
        return packStereoVector(channels[0], channels[1], frames, out);
#endif
    packPcm16Portable(channels, channelCount, frames, out);
}

} // namespace qm
