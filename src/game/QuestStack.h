#pragma once

#include "game/QuestRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class QuestLogic;

// One pending quest call with what it acts on.
struct QuestCallRecord {
    // Position within the event or case that pushed it (1 = its first call); 0 for a
    // call pushed alone by script.
    int32_t group = 0;
    QuestCall call;
    std::string object;
    std::string source;
};

// Records taken off the stack by a pop, top first.
struct QuestBackup {
    std::string name;
    std::vector<QuestCallRecord> calls;
};

// The pending quest calls (the last is the top), the named backups (sorted by name) and
// the call being run. Game-loop thread only.
class QuestStack {
public:
    static constexpr int32_t kRunning = 0x04;
    static constexpr int32_t kPopping = 0x08;

    // One more run request; runs the stack unless a run is in progress (then false).
    bool requestRun(QuestLogic& logic);
    // Moves the records down to and including the first one pushed alone into a backup of
    // that name, replacing an older one.
    bool popToBackup(const char* name, bool questLog);
    // Puts a backup's records back in their old order and removes it.
    bool pushFromBackup(const char* name, bool questLog);

    QuestBackup* findBackup(const std::string& name);
    // Records, backups and current go; pending and the flags stay.
    void clear();

    int32_t pending = 0;
    int32_t flags = 0;
    std::vector<QuestCallRecord> calls;
    std::vector<QuestBackup> backups;
    QuestCallRecord current;
};

} // namespace qm
