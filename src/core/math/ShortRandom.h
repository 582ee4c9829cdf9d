#pragma once

#include <cstdint>

namespace qm {

// A small integer generator for coin and modulo draws, kept apart from the
// Mersenne-Twister one so those draws do not shift its sequence. Main thread only.

void seedShortRandom(uint32_t seed);
// 0..32767
int32_t shortRandom();
// True for 49 of 100 values: shortRandom() % 100 above 50.
bool shortRandomCoin();

} // namespace qm
