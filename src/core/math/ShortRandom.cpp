#include "core/math/ShortRandom.h"

namespace qm {

namespace {

uint32_t g_state = 1;

} // namespace

void seedShortRandom(uint32_t seed)
{
    g_state = seed;
}

int32_t shortRandom()
{
    // The classic linear congruential step, its bits 16..30 as the value.
    g_state = g_state * 1103515245u + 12345u;
    return int32_t((g_state >> 16) & 0x7fffu);
}

bool shortRandomCoin()
{
    return shortRandom() % 100 > 50;
}

} // namespace qm
