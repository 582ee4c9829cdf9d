/*
 * Checks the random generator against known outputs, against std::mt19937 and for its range. It
 * keeps one global state, so the tests seed it before drawing.
 */
#include "core/math/Random.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace qm {
namespace {

TEST(Random, SeedOf4357GivesThePublishedSequence)
{
    seedRandom(4357);
    EXPECT_EQ(randomWord(), 3510405877u);
    EXPECT_EQ(randomWord(), 4290933890u);
    seedRandom(4357);
    // Equals the first word divided by 2^32 - 1, so 1.0 itself can occur.
    EXPECT_DOUBLE_EQ(randomUnit(), 0.8173300600185361);
}

// The twist and tempering match the standard library's MT19937 started from the same
// state, across several regenerations.
TEST(Random, MatchesStandardTwisterFromTheSameState)
{
    std::ostringstream state;
    // Seeding multiplies by 69069 from word to word, unlike std::mt19937's own seeding, so the
    // reference gets its state as text.
    uint32_t word = 19650218u;
    for (int i = 0; i < 624; ++i) {
        state << word << ' ';
        word *= 69069u;
    }
    state << 624;
    std::mt19937 reference;
    std::istringstream(state.str()) >> reference;

    seedRandom(19650218u);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(randomWord(), reference()) << "output " << i;
}

TEST(Random, RangeStaysInsideItsEnds)
{
    seedRandom(4357);
    for (int i = 0; i < 1000; ++i) {
        const double v = randomInRange(-2.0, 3.0);
        ASSERT_GE(v, -2.0);
        ASSERT_LE(v, 3.0);
    }
}

} // namespace
} // namespace qm
