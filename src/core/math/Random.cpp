#include "core/math/Random.h"

#include <array>

namespace qm {

namespace {

constexpr int kStateSize = 624;
constexpr int kShift = 397;
constexpr uint32_t kMatrixA = 0x9908b0dfu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7fffffffu;
constexpr int kNeverSeeded = kStateSize + 1;
constexpr uint32_t kStartSeed = 4357;

struct Generator {
    std::array<uint32_t, kStateSize> state{};
    int index = kNeverSeeded;
};

// Constant-initialised: seeding on first use draws the same sequence as seeding before
// main, without depending on the order of static initialisers.
constinit Generator generator;

uint32_t twistWord(uint32_t upper, uint32_t lower, uint32_t shifted)
{
    const uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
    return shifted ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
}

void regenerate()
{
    auto& mt = generator.state;
    for (int k = 0; k < kStateSize; ++k) {
        const int next = (k + 1) % kStateSize;
        const int far = (k + kShift) % kStateSize;
        mt[k] = twistWord(mt[k], mt[next], mt[far]);
    }
    generator.index = 0;
}

uint32_t temper(uint32_t y)
{
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

} // namespace

void seedRandom(uint32_t seed)
{
    generator.state[0] = seed;
    for (int i = 1; i < kStateSize; ++i) {
        generator.state[i] = generator.state[i - 1] * 69069u;
    }
    generator.index = kStateSize;
}

uint32_t randomWord()
{
    if (generator.index == kNeverSeeded) {
        seedRandom(kStartSeed);
    }
    if (generator.index >= kStateSize) {
        regenerate();
    }
    return temper(generator.state[generator.index++]);
}

double randomUnit()
{
    return randomWord() * 2.3283064370807974e-10;
}

double randomInRange(double a, double b)
{
    return a + randomUnit() * (b - a);
}

} // namespace qm
