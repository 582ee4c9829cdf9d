// A ".quest" file: any bytes are read or refused; what reads writes again, reads back to
// the same bytes, and finds every object name and action it holds.
#include "FuzzSupport.h"
#include "core/stream/MemoryStream.h"
#include "game/KzQuestData.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::fuzz::QuietLog quiet;
    qm::KzQuestData quests;
    qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
    if (quests.read(in) < 0)
        return 0;
    qm::MemoryStream out(true);
    if (quests.write(out) < 0)
        std::abort();
    out.setPosition(0);
    qm::KzQuestData again;
    if (again.read(out) != out.size() || again.quests.size() != quests.quests.size())
        std::abort();
    qm::MemoryStream second(true);
    if (again.write(second) != out.size() || std::memcmp(second.data(), out.data(), size_t(out.size())) != 0)
        std::abort();
    for (const qm::QuestRecord& quest : quests.quests)
        for (const qm::QuestObject& entry : quest.objects) {
            for (const std::string& name : entry.names)
                if (!entry.hasName(name))
                    std::abort();
            for (const qm::QuestAction& action : entry.actions)
                if (!entry.findAction(action.name))
                    std::abort();
        }
    return 0;
}
