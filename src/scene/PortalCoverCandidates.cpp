#include "scene/PortalCoverCandidates.h"

#include <cstring>

namespace qm {

namespace {

typedef uint64_t TwoSlots __attribute__((vector_size(16)));
typedef uint64_t FourSlots __attribute__((vector_size(32)));

uint64_t upToCount(uint64_t slots, uint32_t count)
{
    return count >= 64 ? slots : slots & ((uint64_t(1) << count) - 1);
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QM_COVER_AVX2 1
// Four slots a compare: AVX2 compares 64-bit lanes.
__attribute__((target("avx2"))) uint64_t coverCandidatesAvx2(const uint64_t* kept, uint32_t count, uint64_t bits)
{
    const FourSlots given = {bits, bits, bits, bits};
    FourSlots weight = {1, 2, 4, 8};
    FourSlots found = {};
    for (uint32_t i = 0; i < count; i += 4) {
        FourSlots four;
        std::memcpy(&four, kept + i, sizeof four);
        const FourSlots both = four | given;
        found |= FourSlots((both == given) | (both == four)) & weight;
        weight <<= 4;
    }
    return upToCount(found[0] | found[1] | found[2] | found[3], count);
}
#endif

} // namespace

// Two slots at a time, lanes only added, shifted and masked (SSE2 compares no 64-bit lanes):
// a kept route's bits outside `bits`, or the reverse, are none when x | -x has no top bit.
uint64_t coverCandidatesPortable(const uint64_t* kept, uint32_t count, uint64_t bits)
{
    const TwoSlots given = {bits, bits};
    TwoSlots weight = {1, 2};
    TwoSlots found = {};
    for (uint32_t i = 0; i < count; i += 2) {
        TwoSlots two;
        std::memcpy(&two, kept + i, sizeof two);
        const TwoSlots outside = two & ~given, missing = given & ~two;
        const TwoSlots neither = ((outside | -outside) & (missing | -missing)) >> 63;
        found |= (neither - 1) & weight;
        weight <<= 2;
    }
    return upToCount(found[0] | found[1], count);
}

uint64_t coverCandidates(const uint64_t* kept, uint32_t count, uint64_t bits)
{
#ifdef QM_COVER_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return coverCandidatesAvx2(kept, count, bits);
#endif
    return coverCandidatesPortable(kept, count, bits);
}

} // namespace qm
