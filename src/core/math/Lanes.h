#pragma once

#include <cstdint>
#include <cstring>

namespace qm {

// Four floats worked side by side. Code that keeps each lane to the operations and order
// its scalar form uses gives the same floats as that form.
using Lanes = float __attribute__((vector_size(16)));

// The four floats at `from`, at any alignment.
inline Lanes lanesAt(const void* from)
{
    Lanes out;
    std::memcpy(&out, from, sizeof out);
    return out;
}

inline Lanes splat(float x)
{
    return Lanes{x, x, x, x};
}

// Four lanes as bits, for masks; and as two 64-bit words.
using LaneBits = int32_t __attribute__((vector_size(16)));
using LaneWords = uint64_t __attribute__((vector_size(16)));

// Lanes 0 to 2 of v at `out`, at any alignment: lanes 0 and 1 as one 8-byte word, then lane 2.
inline void storeThree(void* out, Lanes v)
{
    const uint64_t low = LaneWords(v)[0];
    const float z = v[2];
    std::memcpy(out, &low, sizeof low);
    std::memcpy(static_cast<char*>(out) + sizeof low, &z, sizeof z);
}

// Lane i of v in every lane.
template <int i>
inline Lanes broadcast(Lanes v)
{
    return __builtin_shufflevector(v, v, i, i, i, i);
}

// v with its last lane +0.
inline Lanes withoutLane3(Lanes v)
{
    return Lanes(LaneBits(v) & LaneBits{-1, -1, -1, 0});
}

// v*R for the three lanes of v from `first` on, R's rows in r0, r1 and r2, summed as the
// scalar row times matrix does.
template <int first = 0>
inline Lanes rowTimes(Lanes v, Lanes r0, Lanes r1, Lanes r2)
{
    return (r0 * broadcast<first>(v) + r1 * broadcast<first + 1>(v)) + r2 * broadcast<first + 2>(v);
}

} // namespace qm
