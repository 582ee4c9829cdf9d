#pragma once

#include <cstdint>

namespace qm {

// The portal routes' first cover test, on the portal bits of a side's kept routes: the slots
// (bit i for kept[i], i < count) whose bits are all among `bits` or hold all of them. Reads
// `kept` up to the next whole four past `count`; count is at most 64.
uint64_t coverCandidates(const uint64_t* kept, uint32_t count, uint64_t bits);
// The same, in vector lanes that every target has; coverCandidates takes wider lanes where
// the processor has them.
uint64_t coverCandidatesPortable(const uint64_t* kept, uint32_t count, uint64_t bits);

} // namespace qm
