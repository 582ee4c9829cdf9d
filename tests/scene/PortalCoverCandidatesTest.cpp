// The routes' first cover test in vector lanes, as the processor runs it and in the lanes
// every target has, against one slot at a time: random kept bits, counts from none to a full
// block, and given bits that equal, hold or lie within a kept route's.
#include <gtest/gtest.h>

#include "scene/PortalCoverCandidates.h"

#include <random>

namespace qm::test {
namespace {

uint64_t oneSlotAtATime(const uint64_t* kept, uint32_t count, uint64_t bits)
{
    uint64_t slots = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t both = kept[i] | bits;
        if (both == bits || both == kept[i])
            slots |= uint64_t(1) << i;
    }
    return slots;
}

// A few bits set, as a route's portals give; now and then none or all.
uint64_t someBits(std::mt19937_64& random)
{
    switch (random() % 32) {
    case 0:
        return 0;
    case 1:
        return ~uint64_t(0);
    default: {
        uint64_t bits = 0;
        for (uint64_t n = 1 + random() % 6; n > 0; --n)
            bits |= uint64_t(1) << (random() % 64);
        return bits;
    }
    }
}

TEST(PortalCoverCandidates, LanesFindTheSlotsThatOneSlotAtATimeFinds)
{
    std::mt19937_64 random(20261218);
    int32_t found = 0, none = 0;
    for (int32_t n = 0; n < 20000; ++n) {
        uint64_t kept[64];
        for (uint64_t& k : kept)
            k = someBits(random);
        const auto count = uint32_t(random() % 65);
        uint64_t bits = someBits(random);
        if (count > 0 && random() % 2) { // one kept route's bits, with some taken out or added
            const uint64_t near = kept[random() % count];
            const uint64_t change = someBits(random);
            bits = random() % 3 == 0 ? near : random() % 2 ? near | change : near & ~change;
        }
        const uint64_t literal = oneSlotAtATime(kept, count, bits);
        ASSERT_EQ(coverCandidates(kept, count, bits), literal) << "case " << n;
        ASSERT_EQ(coverCandidatesPortable(kept, count, bits), literal) << "case " << n;
        (literal != 0 ? found : none) += 1;
    }
    EXPECT_GT(found, 5000);
    EXPECT_GT(none, 2000);
}

} // namespace
} // namespace qm::test
