// The quest part of a save: any bytes are read or refused; what reads writes bytes that
// read back to the same state, and the stack runs and pops after it (no script host).
#include "FuzzSupport.h"
#include "core/stream/MemoryStream.h"
#include "game/QuestLogic.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::fuzz::QuietLog quiet;
    qm::QuestLogic quests;
    qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
    if (quests.readState(in) < 0)
        return 0;
    qm::MemoryStream out(true);
    const int32_t written = quests.writeState(out);
    if (written < 0)
        std::abort();
    out.setPosition(0);
    qm::QuestLogic again;
    qm::MemoryStream second(true);
    if (again.readState(out) != written || again.writeState(second) != written ||
        std::memcmp(second.data(), out.data(), size_t(written)) != 0)
        std::abort();
    for (const qm::QuestBackup& backup : quests.stack.backups)
        if (!quests.stack.findBackup(backup.name))
            std::abort();
    for (const qm::QuestValues& list : quests.values.lists)
        if (!quests.values.lookUp(list.quest))
            std::abort();
    if (quests.stack.pending > 0 && quests.stack.pending < 1000)
        (void)quests.runStack();
    (void)quests.stack.popToBackup("fuzz", false);
    (void)quests.stack.pushFromBackup("fuzz", false);
    return 0;
}
