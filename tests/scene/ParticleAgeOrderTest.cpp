/*
 * Holds ParticleAgeOrder to the answers of a plain linear scan. Each test keeps a vector of ages
 * beside the order and applies the same removals and additions to both, so an index means the same
 * particle in either. After a change, oldest() must name the index the scan finds, including for
 * ties, NaN and an empty set. One test runs chosen cases, the other a long pseudo-random mix.
 */
#include <gtest/gtest.h>

#include "scene/particle/ParticleAgeOrder.h"
#include "scene/particle/ParticleRecord.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace qm {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// What the layer did before the order was kept: a scan for the first largest age.
size_t scanOldest(const std::vector<float>& ages)
{
    // max_element moves on only when the best so far is less than the candidate, so ties keep the
    // first index. Comparisons with NaN are false: a NaN at index 0 is never displaced, and one
    // further back is never picked.
    if (ages.empty())
        return ParticleAgeOrder::kNone;
    return size_t(std::max_element(ages.begin(), ages.end(), [](float a, float b) { return a < b; }) - ages.begin());
}

std::vector<ParticleRecord> records(const std::vector<float>& ages)
{
    std::vector<ParticleRecord> out(ages.size());
    for (size_t i = 0; i < ages.size(); ++i)
        out[i].t = ages[i];
    return out;
}

// Removes the oldest (swapping the back in, as the layer does) `kills` times, then appends
// `births`, checking each pick against the scan.
void killAndBear(ParticleAgeOrder& order, std::vector<float>& ages, int kills, const std::vector<float>& births,
                 const char* name)
{
    for (int k = 0; k < kills && !ages.empty(); ++k) {
        const size_t expected = scanOldest(ages);
        ASSERT_EQ(order.oldest(), expected) << name << ", kill " << k;
        // The vector and the order must make the same move, or their indices drift apart. If the
        // oldest is also the last, this assigns it to itself and the pop removes it.
        ages[expected] = ages.back();
        ages.pop_back();
        order.swapRemove(expected);
    }
    for (float a : births) {
        ages.push_back(a);
        order.push(a);
    }
    ASSERT_EQ(order.size(), ages.size()) << name;
    ASSERT_EQ(order.oldest(), scanOldest(ages)) << name;
}

TEST(ParticleAgeOrderTest, PicksWhatTheScanPicksThroughKillsAndBirths)
{
    // In the ties case the first pick is index 1; the last 0.9 moves into that place, so the
    // second pick is index 1 again. Then 0.5 moves in, and after the births the oldest is index 2.
    // Cases that end with no particles also check that oldest() gives kNone.
    const struct {
        const char* name;
        std::vector<float> ages;
        int kills;
        std::vector<float> births;
        int rounds;
    } cases[] = {
        {"distinct ages, all killed", {0.3f, 0.9f, 0.1f, 0.5f, 0.7f}, 5, {}, 1},
        {"ties go to the first", {0.5f, 0.9f, 0.9f, 0.2f, 0.9f, 0.5f, 0.9f}, 2, {0.9f, 0.0f}, 6},
        {"full layer, births of age 0", {0.5f, 0.2f, 0.5f, 0.0f, 0.8f, 0.0f, 0.5f, 0.1f}, 3, {0.0f, 0.0f, 0.0f}, 8},
        {"negative zero equals zero", {-0.0f, 0.0f, -0.0f}, 1, {0.0f, -0.0f}, 4},
        {"NaN at the front wins", {kNaN, 0.5f, 0.9f}, 1, {kNaN}, 3},
        {"NaN elsewhere never wins", {0.1f, kNaN, 0.9f, kNaN}, 1, {kNaN, 0.2f}, 5},
        {"only NaN", {kNaN, kNaN, kNaN}, 1, {}, 3},
        {"infinities and negative ages", {-kInf, -1.0f, kInf, -kInf, kInf}, 1, {-kInf, 2.0f}, 5},
        {"grows past its leaves", {0.4f}, 0, {0.1f, 0.4f, 0.6f, 0.4f, 0.2f}, 4},
        {"empty", {}, 2, {0.5f}, 2},
    };
    for (const auto& c : cases) {
        std::vector<float> ages = c.ages;
        ParticleAgeOrder order;
        const std::vector<ParticleRecord> from = records(ages);
        order.build(from);
        for (int r = 0; r < c.rounds; ++r)
            killAndBear(order, ages, c.kills, c.births, c.name);
    }
}

// Many ties among a few ages, any index removed, births of any age, a rebuild now and then.
TEST(ParticleAgeOrderTest, LongMixedRunMatchesTheScan)
{
    std::mt19937 random(20261216);
    const float values[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, kNaN};
    std::vector<float> ages;
    ParticleAgeOrder order;
    order.build({});
    for (int step = 0; step < 20000; ++step) {
        // Values 0 to 2 add, 3 and 4 remove the oldest, 5 removes any index, 6 rebuilds on steps
        // divisible by 97 and 7 changes nothing. An empty set always adds, which keeps the modulo
        // by its size valid.
        const uint32_t op = random() % 8;
        if (op < 3 || ages.empty()) {
            const float a = values[random() % 6];
            ages.push_back(a);
            order.push(a);
        } else if (op < 6) {
            const size_t i = op == 5 ? random() % ages.size() : scanOldest(ages);
            ages[i] = ages.back();
            ages.pop_back();
            order.swapRemove(i);
        } else if (op == 6 && step % 97 == 0) {
            // A rebuild from the current ages must agree with the order kept up by single changes,
            // and later changes must work on top of it.
            order.build(records(ages));
        }
        ASSERT_EQ(order.oldest(), scanOldest(ages)) << "step " << step;
    }
}

} // namespace
} // namespace qm
