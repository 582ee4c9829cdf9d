#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qm {

struct ParticleRecord;

// The normalized ages of a layer's particles, index for index, in a tournament tree: the
// oldest is read in O(1) and one change costs O(log n). The oldest is the one a scan from
// the front with `<` finds: the first of equal ages, a NaN age only when at the front.
class ParticleAgeOrder {
public:
    static constexpr size_t kNone = SIZE_MAX;

    void build(std::span<const ParticleRecord> particles);
    // Stale until the next build.
    void invalidate() { valid_ = false; }
    bool valid() const { return valid_; }
    size_t size() const { return size_; }

    // A particle appended at the back.
    void push(float age);
    // Index `i` replaced by the back one, and the back dropped, as the layer's removal does.
    void swapRemove(size_t i);
    // The index of the oldest particle; kNone when there are none.
    size_t oldest() const;

private:
    void grow(size_t count);
    void rebuild();
    void set(size_t i, uint64_t entry);

    // Node k's children are 2k and 2k + 1, leaf i is node leaves_ + i; each node holds the
    // largest entry under it. An entry is the age's order key over the complement of the
    // index (ties go to the lower index); 0 marks an empty leaf.
    std::vector<uint64_t> nodes_;
    std::vector<float> ages_;
    size_t size_ = 0;
    size_t leaves_ = 0;
    bool valid_ = false;
};

} // namespace qm
