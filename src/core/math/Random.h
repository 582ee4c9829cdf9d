#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qm {

// The process-wide MT19937 generator (the 1998 form). It starts seeded with 4357, so
// every run draws the same sequence. Main thread only.

// state[0] = seed, state[i] = state[i-1] * 69069 (mod 2^32).
void seedRandom(uint32_t seed);

namespace random_detail {

constexpr int kStateSize = 624;

struct Generator {
    std::array<uint32_t, kStateSize> state{};
    int index = kStateSize + 1;  // never seeded
};

// Constant-initialised: seeding on first use draws the same sequence as seeding before
// main, without depending on the order of static initialisers.
extern constinit Generator generator;

// Seeds when never seeded, twists the state and answers its first output.
uint32_t refill();

inline uint32_t temper(uint32_t y)
{
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

} // namespace random_detail

// The next 32-bit output.
inline uint32_t randomWord()
{
    random_detail::Generator& g = random_detail::generator;
    if (g.index < random_detail::kStateSize) [[likely]]
        return random_detail::temper(g.state[std::size_t(g.index++)]);
    return random_detail::refill();
}

// The next output divided by 2^32 - 1: a double in [0, 1], both ends possible.
inline double randomUnit()
{
    return randomWord() * 2.3283064370807974e-10;
}

// a + randomUnit() * (b - a)
double randomInRange(double a, double b);

} // namespace qm
