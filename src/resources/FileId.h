#pragma once

#include <cstdint>

namespace qm {

// A 32-bit number naming one packaged file: database × 250,000,000 + group × 500,000
// + entry + 1, with positions in the name-sorted arrays; 0 means none.
struct FileId {
    static constexpr uint32_t kDatabaseSpan = 250'000'000;
    static constexpr uint32_t kGroupSpan = 500'000;
    static constexpr uint32_t kMaxGroups = kDatabaseSpan / kGroupSpan; // 500
    static constexpr uint32_t kMaxEntries = kGroupSpan - 1;            // 499,999

    static constexpr bool addressable(uint32_t group, uint32_t index)
    {
        return group < kMaxGroups && index < kMaxEntries;
    }

    // 0 when the position cannot be addressed.
    static constexpr uint32_t make(uint32_t database, uint32_t group, uint32_t index)
    {
        if (!addressable(group, index))
            return 0;
        return database * kDatabaseSpan + group * kGroupSpan + index + 1;
    }

    // The position an id names, whether or not it exists; false outside the database.
    static constexpr bool decode(uint32_t database, uint32_t id, uint32_t& group, uint32_t& index)
    {
        const uint32_t base = database * kDatabaseSpan;
        if (id <= base || id - base > kDatabaseSpan)
            return false;
        const uint32_t offset = id - base - 1;
        group = offset / kGroupSpan;
        index = offset % kGroupSpan;
        return index < kMaxEntries;
    }
};

} // namespace qm
