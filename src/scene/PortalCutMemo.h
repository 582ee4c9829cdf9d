#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm {

// One frame's answers to "do the planes of portal `passed` cut portal `ahead` off": the walk
// asks it of the same pairs along many ways. Keyed by the pair; a new frame forgets every
// answer without touching the table.
class PortalCutMemo {
public:
    void newFrame();
    // The answer's slot for the pair: -1 until set.
    int8_t& at(int32_t passed, int32_t ahead);

private:
    struct Entry {
        uint64_t key = 0;
        uint32_t frame = 0;
        int8_t value = -1;
    };

    size_t slotOf(uint64_t key) const;
    void grow();

    std::vector<Entry> entries_;
    uint32_t frame_ = 1;
    size_t used_ = 0;
};

} // namespace qm
