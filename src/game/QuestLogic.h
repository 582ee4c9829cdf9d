#pragma once

#include <cstdint>

namespace qm {

class DataStream;

// The quest interpreter. Seam: no quests run; its part of a save is empty.
class QuestLogic {
public:
    // Runs pending quest functions until none is left; once per frame, last.
    void runStack();
    int32_t writeState(DataStream& stream);
    int32_t readState(DataStream& stream);
    // The engine release: the quest state, then the pending-function stacks.
    void clearState();
    void releaseStacks();
};

} // namespace qm
