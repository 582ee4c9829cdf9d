/*
 * Runs the Mersenne Twister behind randomWord. Draws temper one word of the 624-word state after
 * another; when the index reaches the end, refill renews the whole block and starts again at word
 * 0. Seeding only fills the state and marks it used up, so the next draw twists it first.
 */
#include "core/math/Random.h"

namespace qm {

namespace random_detail {

constinit Generator generator;

} // namespace random_detail

namespace {

using random_detail::generator;
using random_detail::kStateSize;

constexpr int kShift = 397;
constexpr uint32_t kMatrixA = 0x9908b0dfu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7fffffffu;
// Fails the index test in randomWord just as a used-up block does, so a draw needs one comparison
// and refill tells the two cases apart.
constexpr int kNeverSeeded = kStateSize + 1;
constexpr uint32_t kStartSeed = 4357;

uint32_t twistWord(uint32_t upper, uint32_t lower, uint32_t shifted)
{
    const uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
    return shifted ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
}

void regenerate()
{
    // The index wraps in three runs instead of a modulo per word.
    auto& mt = generator.state;
    int k = 0;
    // Runs for k from 0 to 226, where k + 397 still lies inside the state; the next run reads
    // words this one has already renewed.
    for (; k < kStateSize - kShift; ++k)
        mt[k] = twistWord(mt[k], mt[k + 1], mt[k + kShift]);
    for (; k < kStateSize - 1; ++k)
        mt[k] = twistWord(mt[k], mt[k + 1], mt[k + kShift - kStateSize]);
    mt[k] = twistWord(mt[k], mt[0], mt[kShift - 1]);
    generator.index = 0;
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

uint32_t random_detail::refill()
{
    if (generator.index == kNeverSeeded)
        seedRandom(kStartSeed);
    regenerate();
    return temper(generator.state[std::size_t(generator.index++)]);
}

double randomInRange(double a, double b)
{
    return a + randomUnit() * (b - a);
}

} // namespace qm
