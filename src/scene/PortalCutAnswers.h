#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm {

// One frame's answers to "does portal `passed` cut off or block this way out of an area": the
// walk asks it of the same pairs along many ways, 64 ways of an area's list at once. A word
// of the walk's masks (an area's ways 64k to 64k + 63) has one bit a way in each of the
// pair's two masks: asked already, and cut off. Keyed by the portal and the word; a new
// frame forgets every answer without touching the table.
class PortalCutAnswers {
public:
    struct Answers {
        uint64_t asked = 0;
        uint64_t cut = 0;
    };

    void newFrame();
    // The answers for the portal and the word, none asked when new; valid until the next call.
    Answers& at(int32_t passed, uint32_t word);

private:
    struct Entry {
        uint64_t key = 0;
        uint32_t frame = 0;
        Answers answers;
    };

    size_t slotOf(uint64_t key) const;
    void grow();

    std::vector<Entry> entries_;
    uint32_t frame_ = 1;
    size_t used_ = 0;
};

} // namespace qm
