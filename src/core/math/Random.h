#pragma once

#include <cstdint>

namespace qm {

// The process-wide MT19937 generator (the 1998 form). It starts seeded with 4357, so
// every run draws the same sequence. Main thread only.

// state[0] = seed, state[i] = state[i-1] * 69069 (mod 2^32).
void seedRandom(uint32_t seed);

// The next 32-bit output.
uint32_t randomWord();

// The next output divided by 2^32 - 1: a double in [0, 1], both ends possible.
double randomUnit();

// a + randomUnit() * (b - a)
double randomInRange(double a, double b);

} // namespace qm
