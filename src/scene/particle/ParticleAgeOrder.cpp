/*
 * Keeps the index of the oldest particle at hand by storing each age as an integer whose order
 * matches the float order, and taking the maximum up a binary tree. build fills it from the
 * records; push and swapRemove must then mirror each change to the layer's list, or the indices no
 * longer match.
 */
#include "scene/particle/ParticleAgeOrder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "scene/particle/ParticleRecord.h"

namespace qm {

namespace {

// Ordered as the floats compare with `<`, -0 equal to 0; a NaN below every number, since a
// scan keeping the first largest never moves onto one.
uint32_t orderKey(float age)
{
    if (std::isnan(age))
        return 0;
    // Turns -0 into +0, whose keys would otherwise differ (7FFFFFFF and 80000000) and break the
    // tie by index.
    if (age == 0.0f)
        age = 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &age, sizeof bits);
    // Larger negative magnitudes have larger bits, so they are inverted: -1 becomes 407FFFFF,
    // below BF800000 for 1.
    return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
}

uint64_t entry(float age, size_t index)
{
    return uint64_t(orderKey(age)) << 32 | (0xFFFFFFFFu - uint32_t(index));
}

} // namespace

void ParticleAgeOrder::grow(size_t count)
{
    size_t leaves = std::max<size_t>(leaves_, 1);
    while (leaves < count)
        leaves *= 2;
    // The capacity doubles and does not shrink; after a change the inner nodes are out of date
    // until rebuild runs.
    if (leaves == leaves_)
        return;
    leaves_ = leaves;
    nodes_.resize(2 * leaves);
    ages_.resize(leaves);
}

void ParticleAgeOrder::build(std::span<const ParticleRecord> particles)
{
    size_ = particles.size();
    grow(size_);
    for (size_t i = 0; i < size_; ++i)
        ages_[i] = particles[i].t;
    rebuild();
    valid_ = true;
}

void ParticleAgeOrder::rebuild()
{
    for (size_t i = 0; i < leaves_; ++i)
        nodes_[leaves_ + i] = i < size_ ? entry(ages_[i], i) : 0;
    // Runs from the back so that both children are final before their parent reads them.
    for (size_t k = leaves_ - 1; k >= 1; --k)
        nodes_[k] = std::max(nodes_[2 * k], nodes_[2 * k + 1]);
}

void ParticleAgeOrder::set(size_t i, uint64_t value)
{
    size_t k = leaves_ + i;
    nodes_[k] = value;
    for (k /= 2; k >= 1; k /= 2) {
        const uint64_t best = std::max(nodes_[2 * k], nodes_[2 * k + 1]);
        if (nodes_[k] == best)
            return;  // nothing above changes either
        nodes_[k] = best;
    }
}

void ParticleAgeOrder::push(float age)
{
    if (size_ == leaves_) {
        grow(size_ + 1);
        rebuild();
    }
    ages_[size_] = age;
    set(size_, entry(age, size_));
    ++size_;
}

void ParticleAgeOrder::swapRemove(size_t i)
{
    // Needs a non-empty order and i below size_.
    const size_t back = size_ - 1;
    --size_;
    set(back, 0);
    if (i == back)
        return;
    ages_[i] = ages_[back];
    set(i, entry(ages_[i], i));
}

size_t ParticleAgeOrder::oldest() const
{
    if (size_ == 0)
        return kNone;
    if (std::isnan(ages_[0]))
        return 0;
    return 0xFFFFFFFFu - uint32_t(nodes_[1] & 0xFFFFFFFFu);
}

} // namespace qm
