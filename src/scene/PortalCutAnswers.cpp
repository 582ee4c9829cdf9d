/*
 * Keeps the answers in an open-addressed table with linear probing, where an entry counts as
 * filled only if it bears the current frame number.
 */
#include "scene/PortalCutAnswers.h"

namespace qm {

void PortalCutAnswers::newFrame()
{
    used_ = 0;
    // Frame 0 marks entries never filled, so when the counter wraps the old stamps are cleared and
    // counting resumes at 1.
    if (++frame_ == 0) {
        for (Entry& entry : entries_)
            entry.frame = 0;
        frame_ = 1;
    }
}

size_t PortalCutAnswers::slotOf(uint64_t key) const
{
    const size_t mask = entries_.size() - 1;
    // Masking needs a power-of-two size, which grow keeps by doubling from 256.
    size_t slot = size_t((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    while (entries_[slot].frame == frame_ && entries_[slot].key != key)
        slot = (slot + 1) & mask;
    return slot;
}

PortalCutAnswers::Answers& PortalCutAnswers::at(int32_t passed, uint32_t word)
{
    // Staying at most half full guarantees slotOf a free slot to stop at; an empty table grows
    // here too.
    if ((used_ + 1) * 2 > entries_.size())
        grow();
    const uint64_t key = (uint64_t(uint32_t(passed)) << 32) | word;
    Entry& entry = entries_[slotOf(key)];
    if (entry.frame != frame_) {
        entry = {key, frame_, {}};
        ++used_;
    }
    return entry.answers;
}

// Doubles the table, keeping this frame's answers.
void PortalCutAnswers::grow()
{
    const std::vector<Entry> old = std::move(entries_);
    entries_.assign(old.empty() ? 256 : old.size() * 2, {});
    for (const Entry& entry : old)
        if (entry.frame == frame_)
            entries_[slotOf(entry.key)] = entry;
}

} // namespace qm
